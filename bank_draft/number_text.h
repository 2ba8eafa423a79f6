#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bank_draft {

// The shortest decimal text that reads back as the same double, always with a
// decimal digit after the point in positional form: positional for 0 and for
// magnitudes from 1e-4 up to below 1e16 ("1500.0", "0.0001"), exponent form
// with a sign and at least two digits otherwise ("1e+16", "1.5e-05").
// Non-finite values give "inf", "-inf" and "nan".
std::string round_trip_text(double value);

// A finite value with `places` decimals (at most 6); a value that rounds to
// zero shows no minus sign.
std::string decimal_text(double value, int places);

// Reads ASCII decimal text: an optional sign, digits with at most one point
// (".5" and "5." included), an optional exponent ('e' or 'E', optional sign,
// digits); a single '_' between two digits is ignored. The whole text must
// match, with no blanks. A value too small for a double reads as zero; one
// too large, and everything else, gives none.
std::optional<double> read_decimal(std::string_view text);

// Reads a number a user typed in `lang`: blanks around it, an optional sign,
// digits with at most one decimal separator, an optional exponent. The
// separator is a point in English; in French a comma or a point, since both
// keyboards are in use. No grouping, no infinities or NaN: none for those.
std::optional<double> read_typed_number(std::string_view text, std::string_view lang);

// `value` with `places` decimals as `lang` writes it: a decimal comma in French.
std::string typed_number_text(double value, int places, std::string_view lang);

}  // namespace bank_draft
