#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bank_draft {

// How a question names one draft, so that the user can tell it from its
// neighbours: "serial, payee, amount currency", the amount in its
// three-decimal form in `lang`. Empty parts are left out.
std::string draft_caption_text(std::string_view serial, std::string_view payee, double amount,
                               std::string_view currency, std::string_view lang);

// The caption of the stored draft `id`, read on its own connection to the
// register at `db_path`; none when no draft has that id.
std::optional<std::string> draft_caption(const std::string& db_path, std::int64_t id);

}  // namespace bank_draft
