#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bank_draft {

// Reads a typed amount in `lang` ("en" or "fr"): blanks trimmed and inner
// spaces (ordinary, no-break, narrow no-break) dropped; in French a comma,
// when present, is the decimal point (dots then group thousands), elsewhere
// commas group thousands. Digits of any script count; a single '_' between
// digits is ignored. None for anything that is not a finite decimal number
// (inf, nan, a tab inside, a second point, ...).
std::optional<double> parse_amount(std::string_view value, std::string_view lang);

// `dec` decimals, correctly rounded (ties to even), thousands grouped by ','
// in English; no grouping and a decimal comma in French (`lang` "fr").
std::string fmt_amount(double value, int dec, std::string_view lang);

// An amount as its three-decimal figure shows it: whole dinars and millimes,
// both with the amount's sign (2.9996 shows 3.000: 3 dinars, 0 millimes).
struct DinarsMillimes {
    std::int64_t dinars = 0;
    int millimes = 0;
};
// None for inf, nan and a whole part of 10^18 or more.
std::optional<DinarsMillimes> split_millimes(double value);

// The double nearest to the amount's three-decimal figure: what a draft
// stores, so that the register, the totals, the export and the bill agree.
// Non-finite values come back unchanged.
double round_to_millimes(double value);

// The draft list's cell: empty for 0, else fmt_amount with 3 decimals in
// `lang`; a stored amount that is not a finite number (NaN, see
// RowScan::amount) says so, in the catalogue's language.
std::string amount_cell_text(double value, std::string_view lang);

// Shortest text that reads back as the same double, always with a decimal
// point ("1500.0", "1e+16", "1e-05"); the same in every language.
std::string amount_edit_text(double value);

}  // namespace bank_draft
