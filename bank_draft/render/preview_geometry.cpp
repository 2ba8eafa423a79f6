#include "preview_geometry.h"

#include "bill_composer.h"

namespace bank_draft {

PixelSize preview_size(double scale)
{
    return {static_cast<int>(BILL_PDF_WIDTH_PT * scale), static_cast<int>(BILL_PDF_HEIGHT_PT * scale)};
}

int wheel_units(int delta)
{
    // Rounded down, also for negative deltas.
    const int q = delta / 120;
    return -(delta % 120 != 0 && delta < 0 ? q - 1 : q);
}

}  // namespace bank_draft
