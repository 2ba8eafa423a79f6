#include "main_window.h"

#include <QCloseEvent>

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

}  // namespace bank_draft
