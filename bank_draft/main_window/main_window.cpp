#include "main_window.h"

#include <QCloseEvent>

namespace bank_draft {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (on_close_request) {
        auto handler = std::move(on_close_request);
        handler();
    }
    event->accept();
}

}  // namespace bank_draft
