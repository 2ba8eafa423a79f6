#pragma once

#include "settings.h"

#include <QDialog>

#include <array>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace bank_draft {

// Where the two crosses of the calibration page landed on one printer: the
// correction they call for, computed as the user types, and the one kept.
// Saving and removing are told by signals; the opener keeps the settings.
class CalibrationDialog : public QDialog {
    Q_OBJECT
public:
    // `printers` is never empty.
    CalibrationDialog(const std::vector<std::string>& printers, QWidget* parent);

signals:
    void calibrated(const QString& printer, const bank_draft::PrinterCalibration& calibration);
    void calibration_removed(const QString& printer);

private:
    void show_current();
    void compute();
    void save();
    void remove();

    QComboBox* printer_ = nullptr;
    std::array<QLineEdit*, 4> landed_{};  // cross 1 x, y, cross 2 x, y
    QLabel* current_ = nullptr;
    QLabel* result_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* remove_ = nullptr;
    std::optional<PrinterCalibration> computed_;
};

}  // namespace bank_draft
