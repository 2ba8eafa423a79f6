#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bank_draft {

// How a question names one draft, so that the user can tell it from its
// neighbours: "serial, payee, amount currency", the amount in its
// three-decimal form in the current language. Empty parts are left out.
std::string draft_caption_text(std::string_view serial, std::string_view payee, double amount,
                               std::string_view currency);

// The caption of the stored draft `id`, read on its own connection to
// DB_PATH; none when no draft has that id.
std::optional<std::string> draft_caption(std::int64_t id);

}  // namespace bank_draft
