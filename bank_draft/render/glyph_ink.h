#pragma once

#include <optional>
#include <string_view>

namespace bank_draft {

// Where a character's ink lies, in points from the pen position along the
// baseline.
struct InkSpan {
    double left_pt = 0.0;
    double right_pt = 0.0;
    double centre_pt() const { return (left_pt + right_pt) / 2; }
};

// The ink of one character drawn in the standard Helvetica faces at `size`,
// as the rasteriser draws it; none for a character outside windows-1252 (it
// is shaped with an installed font) or one without ink, such as a blank.
// A box is centred on the ink, not on the advance: a "1" has its ink well
// left of its advance's middle.
std::optional<InkSpan> standard_ink_span(std::string_view utf8_char, bool bold, double size);

}  // namespace bank_draft
