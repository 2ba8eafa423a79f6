/*
 * Prints one draft or the calibration page while the window stays usable. The questions are asked
 * first, on the GUI thread; start() then runs the job on a worker thread beside a progress box.
 * The job's report or failure text comes back in a shared result, which the GUI thread reads only
 * after the worker has ended. One job runs at a time, so each entry point begins by refusing when
 * busy.
 */
#include "print_command.h"

#include "app_paths.h"
#include "printer_paper_dialog.h"
#include "run_bridge.h"
#include "printing/calibration.h"
#include "printing/paper_choice.h"
#include "printing/print_fallback.h"
#include "printing/print_job.h"
#include "printing/print_refusal.h"
#include "printing/print_platform.h"
#include "printing/printable_area.h"
#include "render/bill_composer.h"
#include "render/calibration_page.h"
#include "render/widgets/composer.h"
#include "settings.h"
#include "store/amount_format.h"
#include "store/draft_view.h"
#include "store/file_hash.h"
#include "store/sheet_history.h"
#include "translations.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"
#include "widgets/settings_save.h"

#include <QProgressDialog>
#include <QThread>
#include <QWidget>

#include <exception>
#include <memory>
#include <variant>

namespace bank_draft {

PrintCommand::PrintCommand(Composer& composer, QWidget* parent)
    : QObject(parent), composer_(composer), parent_(parent), register_log_(DB_PATH)
{
}

PrintCommand::~PrintCommand()
{
    // Must come before the wait: a run blocked on an answer would not end, and the wait would
    // hang.
    if (bridge_)
        bridge_->close();  // a run waiting for an answer stops
    if (worker_) {
        // The finished slot, which otherwise releases the worker, no longer gets its turn, so the
        // worker is deleted here.
        worker_->wait();
        delete worker_;
    }
}

// Replaces the printing step of run(); an empty function brings back the default one. The
// calibration page does not use it.
void PrintCommand::set_job_run(JobRun run) { job_run_ = std::move(run); }

// True when the caller must stop; the user has then been told.
bool PrintCommand::refuse_when_busy()
{
    if (!busy())
        return false;
    dialogs().warning(parent_, qs(t("print_choose_title")), qs(t("print_busy")));
    return true;
}

void PrintCommand::run(std::optional<std::int64_t> draft_id)
{
    if (refuse_when_busy())
        return;
    if (!draft_id) {
        dialogs().warning(parent_, qs(t("warn_no_selection")), qs(t("warn_select_print")));
        return;
    }
    // The draft is read and checked before any question, so the user chooses no printer for a bill
    // that would be refused.
    std::optional<Bill> bill = composer_.bill_of_draft(*draft_id);
    if (!bill) {
        dialogs().error(parent_, qs(t("err_title")), qs(t("err_not_found")));
        return;
    }
    if (const auto refusal = bill_print_refusal(bill->record, bill->layout)) {
        dialogs().error(parent_, qs(t("err_title")), qs(*refusal));
        return;
    }
    const DraftView& record = bill->record;
    if (!reprint_confirmed(*draft_id, record.text("serial")))
        return;
    // The same size goes to the printer dialog, the placement and the run setup, so they agree on
    // the sheet.
    const SheetSize sheet = layout_sheet(bill->layout.layout);
    const auto choice = choose_printer(
        t("print_about_draft", {{"serial", record.text("serial")},
                                {"payee", record.text("payee_name")},
                                {"amount", fmt_amount(record.amount(), 3, LANG) + " " + record.text("currency")}}),
        sheet);
    if (!choice)
        return;
    keep_choice(*choice);
    // Combines the general print offsets with the chosen printer's own calibration, if it has one.
    SheetPlacement at = corrected_placement(PRINT_OFFSET_X_MM, PRINT_OFFSET_Y_MM,
                                            printer_calibration(PRINTER_CALIBRATIONS, choice->first));
    at.page = sheet;
    // Asked only now because the answer depends on the printer, the paper and the corrected
    // placement. A no stops the print, but the printer choice stays remembered.
    const auto outside = bill_fields_outside(record, choice->first, choice->second, at, bill->layout.layout);
    if (!outside.empty() &&
        !dialogs().ask_yes_no(parent_, qs(t("print_outside_title")),
                              qs(t("print_outside_ask",
                                   {{"printer", choice->first}, {"fields", fields_outside_text(outside, LANG)}}))))
        return;
    // The warning is the window's business: given here, not on the worker.
    composer_.tell_layout(bill->layout, false);
    // The register's record of the sheet: what decided where the bill lands.
    const std::optional<PrinterCalibration> calibration = printer_calibration(PRINTER_CALIBRATIONS, choice->first);
    // Filled here and copied into the job, so settings changed during printing do not alter what
    // is recorded.
    SheetRecord sent;
    sent.draft_id = *draft_id;
    sent.serial = record.text("serial");
    sent.offset_x_mm = PRINT_OFFSET_X_MM;
    sent.offset_y_mm = PRINT_OFFSET_Y_MM;
    // Without a calibration these fields keep their initial values.
    if (calibration) {
        sent.calibration_offset_x_mm = calibration->offset_x_mm;
        sent.calibration_offset_y_mm = calibration->offset_y_mm;
        sent.calibration_scale_x = calibration->scale_x;
        sent.calibration_scale_y = calibration->scale_y;
    }
    if (bill->layout.layout) {
        sent.layout_path = bill->layout.path;
        sent.layout_hash = layout_file_hash(bill->layout.path);
    }
    // The command outlives the worker (its destructor waits), and so its log.
    JobRun job =
        job_run_
            ? job_run_
            : JobRun([at, log = log_, sent](TempFile pdf, const std::string& printer,
                                             const std::optional<PaperSpec>& paper) {
                  return print_pdf_or_fallback(std::move(pdf), printer, paper, at, log, sent);
              });
    // Takes the serial before the next line moves the bill away; `record` refers into that bill
    // and must not be used afterwards.
    const RunBill one{*draft_id, record.text("serial")};
    // A std::function may copy what it holds; through the pointer all copies share one bill.
    auto shared = std::make_shared<Bill>(std::move(*bill));
    start(
        choice->first,
        [shared, job, printer = choice->first, paper = choice->second] {
            // Composing happens on the worker too, so it does not hold up the window.
            return job(compose_bill(shared->record, shared->layout, false), printer, paper);
        },
        [this, setup = run_setup(choice->first, choice->second, sheet), one](const PrintReport& report) {
            // Runs on the GUI thread after the report has been shown, and not at all when the job
            // threw.
            follow_single(setup, one, report);
        });
}

void PrintCommand::keep_choice(const std::pair<std::string, std::optional<PaperSpec>>& choice)
{
    // Kept for the next bill, whatever becomes of this one.
    const PrintChoice before = PRINT_CHOICE;
    // Compared with the earlier choice so that the settings file is written only when something
    // changed.
    remember_print_choice(PRINT_CHOICE, choice.first, choice.second);
    if (PRINT_CHOICE != before)
        save_settings_or_tell(parent_);
}

bool PrintCommand::reprint_confirmed(std::int64_t draft_id, const std::string& serial)
{
    // With no good sheet on record there is nothing to ask, and the print goes ahead.
    const std::optional<SheetEntry> good = last_good_sheet(DB_PATH, draft_id);
    if (!good)
        return true;
    return dialogs().ask_yes_no(
        parent_, qs(t("history_guard_title")),
        qs(t("history_guard_ask", {{"serial", serial}, {"when", good->sent_at}, {"printer", good->sheet.printer}})));
}

void PrintCommand::run_calibration_page()
{
    if (refuse_when_busy())
        return;
    const BillLayout layout = composer_.layout_of_drawer(std::nullopt);
    SheetPlacement at;
    // Only the page size is set: run()'s offsets and calibration are left out, so the crosses land
    // where the printer itself puts them and the readings give the whole correction.
    at.page = layout_sheet(layout.layout);
    // Unlike in run(), this choice is not remembered for the next bill.
    const auto choice = choose_printer({}, at.page);
    if (!choice)
        return;
    start(choice->first, [layout = layout.layout, at, printer = choice->first, paper = choice->second] {
        // Passes its own print step so that the job carries the calibration page's name.
        return print_pdf_or_fallback(
            compose_calibration_page(layout), printer, paper,
            [at](const std::string& path, const std::string& p, const std::optional<PaperSpec>& s) {
                return print_pdf_at(path, p, s, CALIBRATION_JOB_NAME, at);
            });
    });
}

// Call only when no job is running: worker_ and progress_ are overwritten here. `job` runs on the
// worker and must not touch widgets; `then` runs on the GUI thread and may be empty.
void PrintCommand::start(const std::string& printer, std::function<PrintReport()> job,
                         std::function<void(const PrintReport&)> then)
{
    // What the worker leaves for the GUI thread: a report, or why it failed.
    using Result = std::variant<std::monostate, PrintReport, std::string>;
    // Held by both the worker's function and the finished slot, so it lives until the later of
    // them is gone.
    auto result = std::make_shared<Result>();
    worker_ = QThread::create([job = std::move(job), result] {
        // An exception that left the thread function would end the program, so its text is kept
        // for the GUI thread to show.
        try {
            result->emplace<PrintReport>(job());
        } catch (const std::exception& e) {
            result->emplace<std::string>(e.what());
        }
    });
    // Minimum and maximum both 0 make it a busy indicator, as the job reports no steps.
    progress_ = new QProgressDialog(qs(t("print_in_progress", {{"printer", printer}})), QString(), 0, 0, parent_);
    progress_->setObjectName(QStringLiteral("print_progress"));
    progress_->setWindowTitle(qs(t("print_choose_title")));
    progress_->setWindowModality(Qt::NonModal);
    progress_->setCancelButton(nullptr);
    progress_->setMinimumDuration(0);
    // Shown beside the window, which keeps the keyboard.
    progress_->setAttribute(Qt::WA_ShowWithoutActivating);
    // The box stays up until the finished slot hides it.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    // QThread::finished comes from the worker; the slot runs on this
    // object's thread, once the job has ended.
    connect(worker_, &QThread::finished, this, [this, result, then = std::move(then)] {
        // The signal comes shortly before the thread has fully ended; this waits for the rest
        // before the worker is released.
        worker_->wait();
        worker_->deleteLater();
        // Cleared, like progress_ below, before any message is shown, so that code running while a
        // message is open finds no finished worker.
        worker_ = nullptr;
        progress_->deleteLater();
        progress_->hide();
        progress_ = nullptr;
        if (auto* report = std::get_if<PrintReport>(result.get())) {
            show(*report);
            if (then)
                then(*report);
        } else if (auto* reason = std::get_if<std::string>(result.get()))
            dialogs().error(parent_, qs(t("err_title")), qs(*reason));
        result->emplace<std::monostate>();  // a failed job's file goes once it has been told
        // Sent after a failure as well as after a report.
        emit finished();
    });
    progress_->show();
    worker_->start();
}

std::optional<std::pair<std::string, std::optional<PaperSpec>>> PrintCommand::choose_printer(const std::string& about,
                                                                                             const SheetSize& sheet)
{
    // Asked afresh for each print, so a printer added meanwhile is offered. Nothing is returned
    // when there is none, and callers then stop without a further message.
    const std::vector<std::string> printers = print_platform().printers();
    if (printers.empty()) {
        dialogs().warning(parent_, qs(t("print_choose_title")), qs(t("print_no_printers")));
        return std::nullopt;
    }
    return PrinterPaperDialog::ask(printers, parent_, about, sheet);
}

void PrintCommand::show(const PrintReport& report)
{
    // Any kind other than information and warning is shown as an error.
    if (report.box == PrintReport::Box::information)
        dialogs().information(parent_, qs(report.title), qs(report.text));
    else if (report.box == PrintReport::Box::warning)
        dialogs().warning(parent_, qs(report.title), qs(report.text));
    else
        dialogs().error(parent_, qs(report.title), qs(report.text));
}

}  // namespace bank_draft
