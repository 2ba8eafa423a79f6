#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bank_draft {

// The month number that two month characters of a due date read as, the way a
// person types it: blanks around it, a leading sign and digits of any script
// are accepted ("01", " 1", "+1"). None when the text is not a whole number
// (or is far beyond any month).
std::optional<int> read_month_number(std::string_view text);

// Full month name in `lang` (French without accents), for 1 to 12.
std::string month_name(int month, std::string_view lang);

// Short month name of the chart labels in `lang`, for 1 to 12.
std::string short_month_name(int month, std::string_view lang);

// The totals tables' month cell: the name for a month from 1 to 12, else the
// characters as they stand (a due date typed year first yields "4/").
std::string month_label(std::string_view month_chars, std::string_view lang);

}  // namespace bank_draft
