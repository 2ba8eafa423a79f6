#include "print_command.h"

#include "printer_paper_dialog.h"
#include "printing/print_fallback.h"
#include "printing/spooler.h"
#include "render/widgets/composer.h"
#include "store/database.h"
#include "store/draft_view.h"
#include "store/drawer_layout.h"
#include "translations.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"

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
        Connection conn;
        record = read_draft_view(conn, *draft_id);
        own_layout = draft_layout(conn, *draft_id);
    }
    if (!record) {
        dialogs().error(parent_, qs(t("err_title")), qs(t("err_not_found")));
        return;
    }
    const std::vector<std::string> printers = enum_printers();
    if (printers.empty()) {
        dialogs().warning(parent_, qs(t("print_choose_title")), qs(t("print_no_printers")));
        return;
    }
    const auto choice = PrinterPaperDialog::ask(printers, parent_);
    if (!choice)
        return;
    PrintReport report = print_pdf_or_fallback(composer_.compose(*record, false, nullptr, own_layout), choice->first, choice->second);
    if (report.box == PrintReport::Box::information)
        dialogs().information(parent_, qs(report.title), qs(report.text));
    else
        dialogs().error(parent_, qs(report.title), qs(report.text));
}

}  // namespace bank_draft
