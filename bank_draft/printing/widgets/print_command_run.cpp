// The print command's runs: several drafts on one printer and paper, and the
// outcome window that follows every print of bills.

#include "print_command.h"

#include "app_paths.h"
#include "printing/calibration.h"
#include "printing/paper_choice.h"
#include "printing/print_fallback.h"
#include "printing/print_refusal.h"
#include "printing/printable_area.h"
#include "printing/run_bill.h"
#include "render/bill.h"
#include "render/form_layout.h"
#include "render/widgets/composer.h"
#include "run_bridge.h"
#include "run_outcome_window.h"
#include "settings.h"
#include "store/sheet_history.h"
#include "translations.h"
#include "widgets/command_guard.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"
#include "widgets/settings_save.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <exception>
#include <variant>

namespace bank_draft {

namespace {

// Joins with a newline between entries and none at the end, so {"A", "B"} becomes "A", newline,
// "B". An empty list gives an empty string, which is why callers test the list itself before they
// show it.
std::string serial_list(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += (out.empty() ? "" : "\n") + l;
    return out;
}

}  // namespace

// Fills RunSetup by position, so the order here has to follow the struct's members. The
// calibration is looked up for this printer, while the two offsets are the same whichever printer
// is chosen.
RunSetup PrintCommand::run_setup(const std::string& printer, const std::optional<PaperSpec>& paper,
                                 const SheetSize& page) const
{
    return {printer, paper, PRINT_OFFSET_X_MM, PRINT_OFFSET_Y_MM, printer_calibration(PRINTER_CALIBRATIONS, printer),
            BILL_JOB_NAME, page};
}

// Works as a row of gates, each of which can end the command before a sheet goes out: busy,
// refused bills, mixed sheet sizes, bills printed before, printer choice, values outside the
// printable area. The questions come after the refusals, so the user isn't asked about a run that
// can't start.
void PrintCommand::run_many(const std::vector<std::int64_t>& draft_ids)
{
    // An empty list becomes nullopt and a single id is passed on, so run() decides what happens in
    // both cases.
    if (draft_ids.size() < 2) {
        run(draft_ids.empty() ? std::nullopt : std::optional<std::int64_t>(draft_ids.front()));
        return;
    }
    if (refuse_when_busy())
        return;
    // Every bill is checked before the printer is chosen; none is kept.
    std::vector<RunBill> bills;
    // Reasons are collected over the whole selection instead of stopping at the first one, so a
    // single message lists them all.
    std::vector<std::string> refused;
    // One paper for the run: the bills' layouts must share a sheet size.
    std::optional<SheetSize> page;
    bool mixed = false;
    for (const std::int64_t id : draft_ids) {
        const std::optional<Bill> bill = composer_.bill_of_draft(id);
        if (!bill) {
            refused.push_back(t("err_not_found"));
            continue;
        }
        const std::string serial = bill->record.text("serial");
        const SheetSize sheet = layout_sheet(bill->layout.layout);
        // `page` keeps the first bill's sheet and later bills are compared with it. With sheets A,
        // A, B the third sets `mixed`, and a later A doesn't clear it.
        mixed = mixed || (page && *page != sheet);
        page = page.value_or(sheet);
        if (const auto refusal = bill_print_refusal(bill->record, bill->layout))
            refused.push_back(t("run_refused_line", {{"serial", serial}, {"reason", *refusal}}));
        // Pushed even when the bill was just refused. That does no harm, because a non-empty
        // `refused` ends the command before `bills` is used.
        bills.push_back({id, serial});
    }
    if (!refused.empty()) {
        dialogs().error(parent_, qs(t("err_title")), qs(t("run_refused", {{"list", serial_list(refused)}})));
        return;
    }
    if (mixed) {
        dialogs().error(parent_, qs(t("err_title")), qs(t("run_mixed_sheets")));
        return;
    }
    // Bills already printed on a sheet confirmed good: one question for all.
    std::vector<std::string> printed_before;
    for (const RunBill& b : bills)
        if (const std::optional<SheetEntry> good = last_good_sheet(DB_PATH, b.draft_id))
            printed_before.push_back(t("run_guard_line",
                                       {{"serial", b.serial}, {"when", good->sent_at}, {"printer", good->sheet.printer}}));
    // The && asks only when there is something to ask about. An answer other than yes drops the
    // whole run, not just the bills on the list.
    if (!printed_before.empty() &&
        !dialogs().ask_yes_no(parent_, qs(t("history_guard_title")),
                              qs(t("run_guard_ask", {{"list", serial_list(printed_before)}}))))
        return;
    const auto choice = choose_printer(t("run_about", {{"n", static_cast<std::int64_t>(bills.size())},
                                                       {"first", bills.front().serial},
                                                       {"last", bills.back().serial}}),
                                       page.value_or(SheetSize{}));
    if (!choice)
        return;
    // Saved before the last question, so the printer and paper are offered again next time even if
    // the user then declines because of values outside the printable area.
    keep_choice(*choice);
    auto run = std::make_shared<PrintRun>(run_setup(choice->first, choice->second, page.value_or(SheetSize{})), *log_);
    // This check has to wait until now: it depends on the printer, the paper and the placement the
    // run computed from its setup. The bills are read again because the first loop kept just their
    // ids and serials.
    std::vector<std::string> outside;
    for (const RunBill& b : bills) {
        const std::optional<Bill> bill = composer_.bill_of_draft(b.draft_id);
        if (!bill)
            continue;  // gone meanwhile: the run says so in its place
        const auto fields = bill_fields_outside(bill->record, choice->first, choice->second, run->placement(),
                                                bill->layout.layout);
        if (!fields.empty())
            outside.push_back(t("run_refused_line", {{"serial", b.serial}, {"reason", fields_outside_text(fields, LANG)}}));
    }
    if (!outside.empty() &&
        !dialogs().ask_yes_no(parent_, qs(t("print_outside_title")),
                              qs(t("run_outside_ask", {{"printer", choice->first}, {"list", serial_list(outside)}}))))
        return;
    start_run(std::move(run), std::move(bills));
}

// Sets up one worker, its progress window and the bridge between the threads, then returns at
// once; the rest happens in the hooks and in the finished handler. Callers check
// refuse_when_busy() first, because `worker_`, `progress_` and `bridge_` hold one run at a time
// and are overwritten here.
void PrintCommand::start_run(std::shared_ptr<PrintRun> run, std::vector<RunBill> bills)
{
    auto bridge = std::make_shared<RunBridge>();
    bridge_ = bridge;
    // What the worker leaves for the GUI thread: the outcome, or why it failed.
    using Result = std::variant<std::monostate, RunResult, std::string>;
    // Shared by the worker, which writes it, and the finished handler, which reads it. It needs no
    // lock because the read comes after the thread has ended.
    auto result = std::make_shared<Result>();
    // The layout, database path and printer name are copied here on the GUI thread, so composing
    // on the worker doesn't reach into `composer_` or the settings while the user goes on working.
    const LayoutInUse in_use = composer_.layout_in_use();
    const std::string db_path = DB_PATH;
    const std::string printer = run->setup().printer;

    RunHooks hooks;
    // A bare pointer into the bridge. It stays valid because the other hooks hold the bridge by
    // shared_ptr and are copied into the worker along with it.
    hooks.cancel = &bridge->cancel;
    hooks.compose = [in_use, db_path](const RunBill& b) { return compose_run_bill(db_path, in_use, b); };
    // Called on the worker, which must not touch widgets, so the update is queued to the GUI
    // thread. `i` counts from zero: for i = 6 of 30 the text gets 7 and 30, while the bar is set
    // to 6, the sheets already dealt with.
    hooks.on_sheet = [this, bridge, printer](std::size_t i, std::size_t total, const RunBill& b) {
        const QString text = qs(t("run_progress", {{"i", static_cast<std::int64_t>(i + 1)},
                                                   {"n", static_cast<std::int64_t>(total)},
                                                   {"printer", printer},
                                                   {"serial", b.serial}}));
        QMetaObject::invokeMethod(
            this,
            [this, bridge, text, i, total] {
                // A queued update can arrive late. Comparing bridges keeps one left from an
                // earlier run out of the present run's window, and the cancel test keeps the
                // cancelling text from being overwritten.
                if (progress_ && bridge == bridge_ && !bridge->cancel) {
                    progress_->setMaximum(static_cast<int>(total));
                    progress_->setValue(static_cast<int>(i));
                    progress_->setLabelText(text);
                }
            },
            Qt::QueuedConnection);
    };
    // Holds the worker in wait() while the GUI thread asks. If give() comes first, the stored
    // answer is found at once, so nothing is lost. A bridge closed meanwhile makes wait() return
    // stop, so the worker doesn't hang on a question nobody will answer.
    hooks.on_error = [this, bridge](const SheetOutcome& sheet, std::size_t i, std::size_t total) {
        const QString text = qs(t("run_error_ask", {{"serial", sheet.bill.serial},
                                                    {"i", static_cast<std::int64_t>(i + 1)},
                                                    {"n", static_cast<std::int64_t>(total)},
                                                    {"err", sheet.reason}}));
        QMetaObject::invokeMethod(
            this,
            [this, bridge, text] {
                const Dialogs::Retry a = dialogs().ask_retry_skip_stop(parent_, qs(t("run_error_title")), text);
                bridge->give(a == Dialogs::Retry::retry  ? RunChoice::retry
                             : a == Dialogs::Retry::skip ? RunChoice::skip
                                                         : RunChoice::stop);
            },
            Qt::QueuedConnection);
        return bridge->wait();
    };
    // Nothing runs until start() below, so the window and connections are in place first. The
    // exception is turned into text here because one that left the thread function would end the
    // program.
    worker_ = QThread::create([run, bills = std::move(bills), hooks, result] {
        try {
            result->emplace<RunResult>(run->run(bills, hooks));
        } catch (const std::exception& e) {
            result->emplace<std::string>(e.what());
        }
    });
    // A range of 0 to 0 shows a busy indicator; the first on_sheet call replaces it with the real
    // number of sheets.
    progress_ = new QProgressDialog(qs(t("print_in_progress", {{"printer", printer}})), qs(t("btn_cancel")), 0, 0,
                                    parent_);
    progress_->setObjectName(QStringLiteral("print_progress"));
    progress_->setWindowTitle(qs(t("print_choose_title")));
    progress_->setWindowModality(Qt::NonModal);
    progress_->setMinimumDuration(0);
    // Without these two, the dialog would reset and hide itself on reaching its maximum, though
    // its lifetime is tied to the worker.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    // Cancel ends the run after the sheet in progress; the window stays until then.
    disconnect(progress_, &QProgressDialog::canceled, progress_, &QProgressDialog::cancel);
    const auto cancel = [this, bridge] {
        bridge->cancel = true;
        if (progress_) {
            progress_->setLabelText(qs(t("run_cancelling")));
            progress_->show();  // Escape hides it: the run still ends its sheet
        }
    };
    connect(progress_, &QProgressDialog::canceled, this, cancel);
    connect(progress_, &QDialog::rejected, this, cancel);
    // Runs on the GUI thread, since `this` is the context object. The members are cleared before
    // the outcome is shown: busy() is then false, and a Reprint from the window can start a new
    // run.
    connect(worker_, &QThread::finished, this, [this, run, result] {
        worker_->wait();
        worker_->deleteLater();
        worker_ = nullptr;
        progress_->deleteLater();
        progress_->hide();
        progress_ = nullptr;
        // From here on, progress updates still in the queue no longer match and are dropped.
        bridge_.reset();
        if (auto* outcome = std::get_if<RunResult>(result.get()))
            show_outcome(run, *outcome);
        else if (auto* reason = std::get_if<std::string>(result.get()))
            dialogs().error(parent_, qs(t("err_title")), qs(*reason));
        emit finished();
    });
    progress_->show();
    worker_->start();
}

// The window deletes itself on close and is not modal, so it can outlive this call. The lambdas
// therefore hold the run by shared_ptr and their own copy of the sheets, not a reference to
// `result`.
void PrintCommand::show_outcome(std::shared_ptr<PrintRun> run, const RunResult& result)
{
    auto* window = new RunOutcomeWindow(run->setup().printer, result, parent_);
    connect(window, &RunOutcomeWindow::all_good, this, [run, sheets = result.sheets] {
        run->judge(sheets, SheetState::good);
    });
    connect(window, &RunOutcomeWindow::reprint, this, [this, window, run, sheets = result.sheets] {
        std::vector<SheetOutcome> spoiled, good;
        std::vector<RunBill> again;
        // The ticks are row numbers, which are also indexes into `sheets`. With three sheets and
        // row 1 ticked, sheets 0 and 2 go to `good`, and sheet 1 goes to `spoiled` and its bill to
        // `again`.
        const std::vector<std::size_t> ticked = window->ticked();
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            const bool tick = std::find(ticked.begin(), ticked.end(), i) != ticked.end();
            (tick ? spoiled : good).push_back(sheets[i]);
            if (tick)
                again.push_back(sheets[i].bill);
        }
        // While another print runs the window stays, with the user's ticks.
        if (refuse_when_busy())
            return;
        window->close();
        // The old sheets are judged before the same run prints their replacements. The lambda
        // captures locals by reference, so it relies on being called before run_command returns.
        run_command(parent_, [&] {
            run->judge(good, SheetState::good);
            run->judge(spoiled, SheetState::spoiled);
            start_run(run, std::move(again));
        });
    });
    window->show();
}

// Turns the single print's report into a one-sheet result, so that it gets the same window and
// Reprint as a run. A fresh PrintRun is made from the setup because a reprint goes through
// start_run.
void PrintCommand::follow_single(const RunSetup& setup, const RunBill& bill, const PrintReport& report)
{
    RunResult result;
    SheetOutcome sheet{bill, SheetOutcome::Kind::printed, 0, {}, report.sheet_id, 0, 0};
    // A warning leaves the sheet pending and an error makes it failed, both with the report's text
    // as the reason. Otherwise it stays printed with no reason.
    if (report.box == PrintReport::Box::warning) {
        sheet.kind = SheetOutcome::Kind::pending;
        sheet.reason = report.text;
    } else if (report.box == PrintReport::Box::error) {
        sheet.kind = SheetOutcome::Kind::failed;
        sheet.reason = report.text;
    }
    result.sheets.push_back(std::move(sheet));
    show_outcome(std::make_shared<PrintRun>(setup, *log_), result);
}

}  // namespace bank_draft
