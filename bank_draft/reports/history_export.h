#pragma once

#include "store/sheet_history.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace bank_draft {

// The header of the print history's columns, then one record per sheet in
// the order given; texts are guarded as csv_text_field guards them, numbers
// written as they are, the state by its stored name. Returns the sheets
// written.
std::size_t write_sheet_history_csv(const std::vector<SheetEntry>& sheets, std::ostream& out);

// The sheets of draft `draft_id` (none: every sheet of the register at
// `db_path`), newest first, written to `path` in one piece; returns how many.
std::size_t export_sheet_history_csv(const std::string& db_path, std::optional<std::int64_t> draft_id,
                                     const std::string& path);

}  // namespace bank_draft
