#pragma once

#include <optional>
#include <string>

namespace bank_draft {

struct BillLayout;
struct DraftView;

// Why the bill of `record` must not be printed with `layout`, in the catalogue's language, or
// none: an amount that is not a finite number, a layout file that cannot be
// read (or a drawer's own layout that is not there), or a layout that places
// none of the draft's values, so that the sheet would come out blank or at
// positions meant for another form.
std::optional<std::string> bill_print_refusal(const DraftView& record, const BillLayout& layout);

}  // namespace bank_draft
