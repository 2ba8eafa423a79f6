#pragma once

#include "form_layout.h"
#include "temp_file.h"

#include <optional>

namespace bank_draft {

// A point on the sheet in millimetres from its left and top edges.
struct SheetPoint {
    double x_mm = 0.0;
    double y_mm = 0.0;
};

// The two cross marks of the calibration page, far apart on both axes.
inline constexpr SheetPoint CALIBRATION_CROSSES[2] = {{20.0, 20.0}, {155.0, 95.0}};

// The calibration page on the layout's sheet (the bill's size without one), meant to be printed with
// its corner on the sheet's corner: millimetre rulers along the top and left
// edges, the two numbered crosses, the outline and key of every field of the
// layout `layout` (none: the built-in positions) and the instructions in
// the catalogue's language, wrapped to fit the sheet. Throws Error when the file cannot be written.
TempFile compose_calibration_page(const std::optional<FormLayout>& layout);

}  // namespace bank_draft
