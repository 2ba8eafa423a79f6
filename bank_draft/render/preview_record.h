#pragma once

#include "store/draft_view.h"

#include <cstdint>
#include <optional>

namespace bank_draft {

// The pane's record of one draft, on its own connection: the 18 fields other
// than id, created_at and updated_at; texts empty when the database has none,
// the currency "TND" when empty or absent, the amount as stored. None when no
// draft has that id.
std::optional<DraftView> read_pane_record(std::int64_t draft_id);

}  // namespace bank_draft
