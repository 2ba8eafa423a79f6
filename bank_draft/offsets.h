#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bank_draft {

// A print offset typed in millimetres: an optional sign, digits with a point
// as decimal separator, an optional exponent, blanks around it. None for
// anything else, a decimal comma included (the entry's texts are the same in
// both languages), and for values beyond PRINT_OFFSET_MAX_MM either way.
std::optional<double> parse_offset(std::string_view text);

// The offset with two decimals, as the entries show it.
std::string offset_text(double mm);

// "Offset set to X=1.50mm Y=-0.25mm".
std::string offset_status_text(double x_mm, double y_mm);

inline constexpr const char* kInvalidOffsetText = "Invalid offset value. Expected a number in mm.";

}  // namespace bank_draft
