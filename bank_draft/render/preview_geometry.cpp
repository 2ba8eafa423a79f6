#include "preview_geometry.h"

#include "bill_composer.h"

namespace bank_draft {

PixelSize preview_size(double scale, const SheetSize& sheet)
{
    return {static_cast<int>(sheet.width_pt() * scale), static_cast<int>(sheet.height_pt() * scale)};
}

int wheel_units(int delta)
{
    // Rounded down, also for negative deltas.
    const int q = delta / 120;
    return -(delta % 120 != 0 && delta < 0 ? q - 1 : q);
}

}  // namespace bank_draft
