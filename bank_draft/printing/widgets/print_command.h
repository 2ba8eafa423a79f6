#pragma once

#include "printing/print_platform.h"
#include "render/bill_size.h"
#include "printing/print_run.h"
#include "render/temp_file.h"
#include "store/sheet_history.h"
#include "store/sheet_log.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QProgressDialog;
class QThread;
class QWidget;

namespace bank_draft {

class Composer;
struct PrintReport;
struct RunBridge;

// The print command: the selected draft's bill (record and layout, resolved
// once), the printer and paper chosen, the bill composed without background
// and printed, with the fallback height when the driver did not keep the
// paper, and the outcome in a message box over `parent`. A bill with values
// where the printer cannot print goes out only once the user has said so; one
// that would come out wrong (an amount that is no number, an unreadable
// layout, no value on the sheet) is refused before a printer is chosen, and
// one already printed and confirmed good is printed again only once the user
// has said so. Each sheet that goes out is recorded in the register's print
// history, before the printer has it.
//
// Composing, rasterising and the job run on a worker thread while a small
// progress window says so; the main window keeps answering, and a second
// print while one runs is refused with a message.
class PrintCommand : public QObject {
    Q_OBJECT
public:
    // What the worker runs with the composed file: the job on the printer and
    // paper, with the fallback, and what to tell the user.
    using JobRun =
        std::function<PrintReport(TempFile pdf, const std::string& printer, const std::optional<PaperSpec>& paper)>;

    PrintCommand(Composer& composer, QWidget* parent);
    // Waits for a job still running: its thread must not outlive the command.
    ~PrintCommand() override;

    void run(std::optional<std::int64_t> draft_id);
    // Several drafts, in the order given: the printer and paper asked once,
    // one sheet each on the worker with "bill 7 of 30" and Cancel, a printer
    // error paused on for Retry / Skip / Stop, and the outcome window at the
    // end. One draft or none: run().
    void run_many(const std::vector<std::int64_t>& draft_ids);
    // The calibration page on a printer and paper the user chooses, with no
    // offset and no calibration.
    void run_calibration_page();

    // A print is on its way: its outcome has not been shown yet.
    bool busy() const { return worker_ != nullptr; }
    // Test seam: what a bill's job runs on the worker; an empty function
    // restores print_pdf_or_fallback.
    void set_job_run(JobRun run);
    // Where every sheet sent and the user's word on it are reported (not
    // owned; it must outlive the command); nullptr: nowhere. The register's
    // print history until told otherwise.
    void set_sheet_log(SheetLog* log) { log_ = log ? log : &no_log_; }

signals:
    // The outcome of a print has been shown.
    void finished();

private:
    // Refuses with a message while a print runs.
    bool refuse_when_busy();
    // A draft with a sheet confirmed good is printed again only once the
    // user has said so (No by default); spoiled sheets do not count.
    bool reprint_confirmed(std::int64_t draft_id, const std::string& serial);
    // The printer and paper, or none once the user has been told there is
    // no printer or has cancelled.
    // `about` names what is about to be printed, on a form of `sheet`.
    std::optional<std::pair<std::string, std::optional<PaperSpec>>> choose_printer(const std::string& about = {},
                                                                                   const SheetSize& sheet = {});
    // The printer and paper offered first next time, saved when they changed.
    void keep_choice(const std::pair<std::string, std::optional<PaperSpec>>& choice);
    // Runs `job` on a worker; its report (or the Error it threw) is shown
    // when it ends.
    // `then` runs once the report has been shown.
    void start(const std::string& printer, std::function<PrintReport()> job,
               std::function<void(const PrintReport&)> then = {});
    void show(const PrintReport& report);

    // Prints `bills` through `run` on a worker, then shows the outcome.
    void start_run(std::shared_ptr<PrintRun> run, std::vector<RunBill> bills);
    // The outcome window over `result`; its Reprint runs `run` again.
    void show_outcome(std::shared_ptr<PrintRun> run, const RunResult& result);
    // The single print's outcome, as its report told it, in the same window.
    void follow_single(const RunSetup& setup, const RunBill& bill, const PrintReport& report);
    RunSetup run_setup(const std::string& printer, const std::optional<PaperSpec>& paper, const SheetSize& page) const;

    Composer& composer_;
    QWidget* parent_;
    JobRun job_run_;
    QThread* worker_ = nullptr;
    QProgressDialog* progress_ = nullptr;
    NoSheetLog no_log_;
    RegisterSheetLog register_log_;
    SheetLog* log_ = &register_log_;
    std::shared_ptr<RunBridge> bridge_;
};

}  // namespace bank_draft
