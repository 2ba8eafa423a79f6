/*
 * Places windows by joining Qt's view of the screens with the centring arithmetic of
 * centred_origin.
 */
#include "window_placement.h"

#include "window_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace bank_draft {

QRect available_area(const QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // Without any screen, a fixed area at the origin stands in.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
}

void place_centred(QWidget* window, int width, int height)
{
    window->resize(width, height);
    const QRect r = available_area(window);
    // The free area need not start at 0 (a panel, a second screen), so its origin is added.
    window->move(r.x() + centred_origin(r.width(), width), r.y() + centred_origin(r.height(), height));
}

}  // namespace bank_draft
