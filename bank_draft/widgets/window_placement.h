#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace bank_draft {

// What a window manager adds around a window's contents, about: the borders
// and the title bar.
inline constexpr QSize kWindowFrame(16, 40);

// The part of the window's screen that windows may use (no panels, no docks).
QRect available_area(const QWidget* window);

// Sizes `window` and centres it on the free area of its screen, rounding down
// (a window larger than that starts above and left of it).
void place_centred(QWidget* window, int width, int height);

}  // namespace bank_draft
