#include "preview_geometry.h"

#include "bill_composer.h"

namespace bank_draft {

PixelSize preview_size(double scale)
{
    return {static_cast<int>(BILL_PDF_WIDTH_PT * scale), static_cast<int>(BILL_PDF_HEIGHT_PT * scale)};
}

int floor_div(int a, int b)
{
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

int wheel_units(int delta) { return -floor_div(delta, 120); }

int centred_offset(int screen, int window) { return floor_div(screen - window, 2); }

}  // namespace bank_draft
