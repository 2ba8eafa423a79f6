#include "bank_draft_app.h"

#include "main_window.h"
#include "printing/print_platform.h"
#include "printing/widgets/calibration_dialog.h"
#include "printing/widgets/print_command.h"
#include "settings.h"
#include "translations.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"
#include "widgets/settings_save.h"

namespace bank_draft {

void BankDraftApp::print_calibration_page()
{
    print_->run_calibration_page();
}

void BankDraftApp::calibrate_printer()
{
    const std::vector<std::string> printers = print_platform().printers();
    if (printers.empty()) {
        dialogs().warning(window_, qs(t("calib_title")), qs(t("print_no_printers")));
        return;
    }
    CalibrationDialog dialog(printers, window_);
    QObject::connect(&dialog, &CalibrationDialog::calibrated, &dialog,
                     [this](const QString& printer, const PrinterCalibration& calibration) {
                         PRINTER_CALIBRATIONS[ss(printer)] = calibration;
                         if (save_settings_or_tell(window_))
                             _set_status(qs(t("calib_saved", {{"printer", ss(printer)}})));
                     });
    QObject::connect(&dialog, &CalibrationDialog::calibration_removed, &dialog, [this](const QString& printer) {
        PRINTER_CALIBRATIONS.erase(ss(printer));
        if (save_settings_or_tell(window_))
            _set_status(qs(t("calib_removed", {{"printer", ss(printer)}})));
    });
    dialog.exec();
}

}  // namespace bank_draft
