#pragma once

class QWidget;

namespace bank_draft {

// Sizes `window` and centres it on its screen, rounding down (a window larger
// than the screen starts above and left of it).
void place_centred(QWidget* window, int width, int height);

}  // namespace bank_draft
