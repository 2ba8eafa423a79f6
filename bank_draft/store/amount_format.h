#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bank_draft {

// Reads a typed amount in the current language: blanks trimmed and inner
// spaces dropped; in French a comma, when present, is the decimal point (dots
// then group thousands), elsewhere commas group thousands. Digits of any
// script count; a single '_' between digits is ignored. None for anything that
// is not a finite decimal number (inf, nan, tabs inside, a second point, ...).
std::optional<double> parse_amount(std::string_view value);

// `dec` decimals, correctly rounded (ties to even), thousands grouped by ','
// in English; no grouping and a decimal comma in French.
std::string fmt_amount(double value, int dec = 2);

// The draft list's cell: empty for 0, else fmt_amount with 3 decimals.
std::string amount_cell_text(double value);

// Shortest text that reads back as the same double, always with a decimal
// point ("1500.0", "1e+16", "1e-05"); the same in every language.
std::string amount_edit_text(double value);

}  // namespace bank_draft
