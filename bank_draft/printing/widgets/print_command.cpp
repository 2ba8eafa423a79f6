#include "print_command.h"

#include "app_paths.h"
#include "printer_paper_dialog.h"
#include "printing/calibration.h"
#include "printing/paper_choice.h"
#include "printing/print_fallback.h"
#include "printing/print_job.h"
#include "printing/print_refusal.h"
#include "render/calibration_page.h"
#include "printing/print_platform.h"
#include "printing/printable_area.h"
#include "render/widgets/composer.h"
#include "settings.h"
#include "store/amount_format.h"
#include "store/database.h"
#include "store/draft_view.h"
#include "store/drawer_layout.h"
#include "translations.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"
#include "widgets/settings_save.h"

#include <QWidget>

namespace bank_draft {

PrintCommand::PrintCommand(Composer& composer, QWidget* parent) : QObject(parent), composer_(composer), parent_(parent)
{
}

void PrintCommand::run(std::optional<std::int64_t> draft_id)
{
    if (!draft_id) {
        dialogs().warning(parent_, qs(t("warn_no_selection")), qs(t("warn_select_print")));
        return;
    }
    std::optional<DraftView> record;
    std::optional<std::string> own_layout;
    {
        Connection conn(DB_PATH);
        record = read_draft_view(conn, *draft_id);
        own_layout = draft_layout(conn, *draft_id);
    }
    if (!record) {
        dialogs().error(parent_, qs(t("err_title")), qs(t("err_not_found")));
        return;
    }
    if (const auto refusal = bill_print_refusal(*record, LAYOUT_PATH, own_layout)) {
        dialogs().error(parent_, qs(t("err_title")), qs(*refusal));
        return;
    }
    const auto choice = choose_printer(t("print_about_draft", {{"serial", record->text("serial")},
                                                               {"payee", record->text("payee_name")},
                                                               {"amount", fmt_amount(record->amount(), 3, LANG) + " " +
                                                                              record->text("currency")}}));
    if (!choice)
        return;
    // Kept for the next bill, whatever becomes of this one.
    const PrintChoice before = PRINT_CHOICE;
    remember_print_choice(PRINT_CHOICE, choice->first, choice->second);
    if (PRINT_CHOICE != before)
        save_settings_or_tell(parent_);
    const SheetPlacement at = corrected_placement(PRINT_OFFSET_X_MM, PRINT_OFFSET_Y_MM,
                                                  printer_calibration(PRINTER_CALIBRATIONS, choice->first));
    const auto outside = bill_fields_outside(*record, choice->first, choice->second, at, own_layout);
    if (!outside.empty() &&
        !dialogs().ask_yes_no(parent_, qs(t("print_outside_title")),
                              qs(t("print_outside_ask",
                                   {{"printer", choice->first}, {"fields", fields_outside_text(outside, LANG)}}))))
        return;
    show(print_pdf_or_fallback(composer_.compose(*record, false, nullptr, own_layout), choice->first, choice->second,
                               at));
}

void PrintCommand::run_calibration_page()
{
    const auto choice = choose_printer();
    if (!choice)
        return;
    show(print_pdf_or_fallback(compose_calibration_page(), choice->first, choice->second,
                               [](const std::string& path, const std::string& printer,
                                  const std::optional<PaperSpec>& paper) {
                                   return print_pdf_at(path, printer, paper, CALIBRATION_JOB_NAME, {});
                               }));
}

std::optional<std::pair<std::string, std::optional<PaperSpec>>> PrintCommand::choose_printer(const std::string& about)
{
    const std::vector<std::string> printers = print_platform().printers();
    if (printers.empty()) {
        dialogs().warning(parent_, qs(t("print_choose_title")), qs(t("print_no_printers")));
        return std::nullopt;
    }
    return PrinterPaperDialog::ask(printers, parent_, about);
}

void PrintCommand::show(const PrintReport& report)
{
    if (report.box == PrintReport::Box::information)
        dialogs().information(parent_, qs(report.title), qs(report.text));
    else if (report.box == PrintReport::Box::warning)
        dialogs().warning(parent_, qs(report.title), qs(report.text));
    else
        dialogs().error(parent_, qs(report.title), qs(report.text));
}

}  // namespace bank_draft
