#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace bank_draft {

// Printer calibration: the calibration dialog over `parent` on the printers
// there are, each calibration it saves or removes kept in the settings file.
// What was kept is told by signals, only once the file holds it; a file that
// could not be written is told over `parent` instead.
class CalibrationCommand : public QObject {
    Q_OBJECT
public:
    explicit CalibrationCommand(QWidget* parent);

    // Waits until the dialog is closed; with no printer there is no dialog,
    // only a warning.
    void run();

signals:
    void saved(const QString& printer);
    void removed(const QString& printer);

private:
    QWidget* parent_;
};

}  // namespace bank_draft
