/*
 * Runs the calibration dialog and turns its two signals into changes of PRINTER_CALIBRATIONS, each
 * followed by a save of the settings.
 */
#include "calibration_command.h"

#include "calibration_dialog.h"
#include "printing/print_platform.h"
#include "settings.h"
#include "translations.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"
#include "widgets/settings_save.h"

#include <QWidget>

namespace bank_draft {

CalibrationCommand::CalibrationCommand(QWidget* parent) : QObject(parent), parent_(parent) {}

void CalibrationCommand::run()
{
    const std::vector<std::string> printers = print_platform().printers();
    if (printers.empty()) {
        dialogs().warning(parent_, qs(t("calib_title")), qs(t("print_no_printers")));
        return;
    }
    CalibrationDialog dialog(printers, parent_);
    connect(&dialog, &CalibrationDialog::calibrated, this,
            [this](const QString& printer, const PrinterCalibration& calibration) {
                // Changed before the emit returns to the dialog, which reads this map again at
                // once to show the calibration in use.
                PRINTER_CALIBRATIONS[ss(printer)] = calibration;
                if (save_settings_or_tell(parent_))
                    emit saved(printer);
            });
    connect(&dialog, &CalibrationDialog::calibration_removed, this, [this](const QString& printer) {
        PRINTER_CALIBRATIONS.erase(ss(printer));
        if (save_settings_or_tell(parent_))
            emit removed(printer);
    });
    // Both slots run while this call waits, so the dialog can live on the stack.
    dialog.exec();
}

}  // namespace bank_draft
