#include "bank_draft_app.h"

#include "window_geometry.h"
#include "main_window.h"
#include "records/widgets/drafts_tab.h"
#include "settings.h"
#include "widgets/settings_save.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include <algorithm>

namespace bank_draft {

namespace {

// A window saved on a screen that is no longer attached would open where
// nobody can reach it: some of it must show on one of today's screens. One
// larger than all screens together (and than the default size, which a small
// screen takes anyway) would only eat memory, and be saved back at close.
bool reachable(const WindowGeometry& g)
{
    QRect desktop;
    for (const QScreen* screen : QGuiApplication::screens())
        desktop = desktop.united(screen->geometry());
    if (g.width > std::max(desktop.width(), kDefaultWidth) || g.height > std::max(desktop.height(), kDefaultHeight))
        return false;
    const QRect window(g.left, g.top, g.width, g.height);
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect seen = screen->geometry().intersected(window);
        if (seen.width() >= 100 && seen.height() >= 50)
            return true;
    }
    return false;
}

}  // namespace

void BankDraftApp::_apply_geometry()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->geometry().size() : QSize(kDefaultWidth, kDefaultHeight);
    std::optional<WindowGeometry> g;
    if (WIN_GEOM)
        g = parse_geometry(*WIN_GEOM, size.width(), size.height());
    if (g && !reachable(*g))
        g.reset();
    const WindowGeometry use = g.value_or(default_geometry(size.width(), size.height()));
    window_->resize(use.width, use.height);
    window_->move(use.left, use.top);
}

void BankDraftApp::_on_close()
{
    // A failure here must not keep the window open; an unwritten file is
    // still told, since what changed is lost with the window.
    try {
        WIN_GEOM = geometry_text({window_->width(), window_->height(), window_->x(), window_->y()});
        if (const auto sort = drafts_->sort_column())
            LIST_SORT = ListSort{sort->first, sort->second};
        else
            LIST_SORT.reset();
        save_settings_or_tell(window_);
    } catch (...) {
    }
}

void BankDraftApp::_exit()
{
    // Leaving by the menu keeps what leaving by the close button keeps.
    // exit(), not quit(): quit() would ask every window to close, and an open
    // register or help window could hold the program up.
    _on_close();
    QCoreApplication::exit(0);
}

}  // namespace bank_draft
