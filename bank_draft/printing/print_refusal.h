#pragma once

#include <optional>
#include <string>

namespace bank_draft {

struct DraftView;

// Why the bill of `record` must not be printed, in LANG, or none: an amount
// that is not a finite number, a layout that cannot be read (or a drawer's
// own layout that is not there), or a layout that places none of the
// draft's values, so that the sheet would come out blank or at positions
// meant for another form. Reads the layout afresh: `own_layout` when given,
// else `layout_in_use`.
std::optional<std::string> bill_print_refusal(const DraftView& record, const std::string& layout_in_use,
                                              const std::optional<std::string>& own_layout = std::nullopt);

}  // namespace bank_draft
