#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bank_draft {

// Trims white space at both ends and turns every '-' into '/'. The text is not
// validated, padded or reordered.
std::string normalize_date(std::string_view value);

// A real calendar date, as the draft dialog takes it.
struct CalendarDate {
    int day = 0, month = 0, year = 0;
};

// Reads a typed date as a real calendar date: day, month and year separated
// by '/', '.' or '-' (the same separator twice; one or two digits for the day
// and the month, four for the year), or year-month-day with the four-digit
// year first. White space at both ends is ignored. None for anything else: a
// day the month does not have, a two-digit year, a year before 1000, letters.
std::optional<CalendarDate> read_calendar_date(std::string_view typed);

// The program's own form of a date, dd/mm/yyyy.
std::string calendar_date_text(const CalendarDate& date);

// Spaces a 20-character account number (after removing its blanks) into the
// bill's groups of 2, 3, 13 and 2 characters; any other length comes back
// without its blanks. Lengths count characters, not bytes.
std::string format_account(std::string_view acc);

// White space removed at both ends: every Unicode white space character
// (tab, no-break space, ideographic space, ...), not only ASCII.
std::string trimmed(std::string_view value);

// The text with its letters case-folded (full Unicode folding), for
// comparisons that ignore case; malformed bytes are kept as they are.
std::string folded_case(std::string_view value);

// True for a code point that trimmed() removes.
bool is_white_space(int code_point);

}  // namespace bank_draft
