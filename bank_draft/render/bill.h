#pragma once

#include "bill_layout.h"
#include "store/draft_view.h"

#include <cstdint>
#include <optional>

namespace bank_draft {

class Connection;

// What one bill is made of: the draft's record and the layout it is drawn with.
// The previews, the print command and the layout editor all start from it, so
// what the screen shows is what the printer gets.
struct Bill {
    DraftView record;
    BillLayout layout;
};

// The bill of draft `draft_id`: its full record as stored (a drawer's empty
// currency stays empty, as it prints) and the layout of its drawer, or the
// program's. None when no draft has that id.
std::optional<Bill> resolve_bill(Connection& conn, std::int64_t draft_id, const LayoutInUse& in_use);

}  // namespace bank_draft
