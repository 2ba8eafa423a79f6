#pragma once

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace bank_draft::testing {

// Closes the next modal window that opens and remembers its title, so that a
// test can run a command that waits on a dialog.
class ModalCloser {
public:
    ModalCloser()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                title = w->windowTitle();
                w->close();
                timer_.stop();
            }
        });
        rearm();
    }

    // Waits for the next modal window again.
    void rearm()
    {
        title.clear();
        timer_.start(10);
    }

    QString title;

private:
    QTimer timer_;
};

}  // namespace bank_draft::testing
