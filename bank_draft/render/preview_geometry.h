#pragma once

#include "render/bill_size.h"

namespace bank_draft {

// The main window's pane shows the page at 2.0 times its size in points, the
// draft dialog's window at 3.5 times; both truncated to whole pixels.
inline constexpr double PANE_SCALE = 2.0;
inline constexpr double WINDOW_SCALE = 3.5;
inline constexpr double PANE_DPI = 150.0;
inline constexpr double WINDOW_DPI = 200.0;

struct PixelSize {
    int width = 0;
    int height = 0;
};

// The page size in points times `scale`, truncated: 992 x 651 for the pane,
// 1736 x 1140 for the window on the bill's sheet.
PixelSize preview_size(double scale, const SheetSize& sheet = {});

// Scroll units for a wheel delta: minus the delta divided by 120, rounded
// down first, so +120 gives -1, -120 gives +1, +60 gives 0 and -60 gives +1.
int wheel_units(int delta);

}  // namespace bank_draft
