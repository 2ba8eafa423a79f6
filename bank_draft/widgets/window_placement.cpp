#include "window_placement.h"

#include "window_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace bank_draft {

void place_centred(QWidget* window, int width, int height)
{
    window->resize(width, height);
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect r = screen->geometry();
    window->move(r.x() + centred_origin(r.width(), width), r.y() + centred_origin(r.height(), height));
}

}  // namespace bank_draft
