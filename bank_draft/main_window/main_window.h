#pragma once

#include <QMainWindow>

#include <functional>

namespace bank_draft {

// The root window. Close requests from the window manager go to a handler
// set by the controller instead of closing the window directly.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    std::function<void()> on_close_request;
    // Run once, from the event loop, after the window is first painted.
    std::function<void()> on_first_paint;

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace bank_draft
