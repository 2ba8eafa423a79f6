#include "main_window.h"

#include <QCloseEvent>
#include <QTimer>

#include <utility>

namespace bank_draft {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Once: the window is on its way out whatever the handler does.
    if (on_close_request) {
        auto handler = std::move(on_close_request);
        on_close_request = nullptr;
        handler();
    }
    event->accept();
}

void MainWindow::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    // Queued: the painted window reaches the screen before the handler runs.
    if (on_first_paint)
        QTimer::singleShot(0, this, std::exchange(on_first_paint, nullptr));
}

}  // namespace bank_draft
