// The totals tabs' loaders, the CSV export and the spreadsheet export.
#include "bank_draft_app.h"

#include "app_paths.h"
#include "main_window.h"
#include "reports/csv_export.h"
#include "reports/spreadsheet_export.h"
#include "reports/widgets/csv_export_command.h"
#include "reports/widgets/totals_table.h"
#include "translations.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"

namespace bank_draft {

void BankDraftApp::load_monthly_totals() { monthly_->load(); }

void BankDraftApp::load_payee_monthly_totals() { payee_monthly_->load(); }

void BankDraftApp::load_status_totals() { status_monthly_->load(); }

void BankDraftApp::export_csv()
{
    // Off the GUI thread with a progress window; a failed write leaves the
    // previous export in place and ends in an error box. A second export
    // while one runs waits for nothing: the first is still in progress.
    _run([this] {
        if (!csv_export_) {
            csv_export_ = new CsvExportCommand(window_);
            csv_export_->setObjectName(QStringLiteral("csv_export"));
        }
        csv_export_->start(DB_PATH, path_in(APP_DIR, EXPORT_FILE_NAME));
    });
}

void BankDraftApp::export_spreadsheet()
{
    // A failed write leaves the previous workbook in place and ends in an error box.
    _run([this] {
        const std::string path = path_in(APP_DIR, SPREADSHEET_FILE_NAME);
        const auto n = bank_draft::export_spreadsheet(DB_PATH, path);
        dialogs().information(window_, qs(t("export_title")),
                              qs(t("export_msg", {{"n", static_cast<std::int64_t>(n)}, {"path", path}})));
    });
}

}  // namespace bank_draft
