#pragma once

#include "printing/print_platform.h"
#include "render/bill_size.h"
#include "render/temp_file.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

class QProgressDialog;
class QThread;
class QWidget;

namespace bank_draft {

class Composer;
struct PrintReport;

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
    // The calibration page on a printer and paper the user chooses, with no
    // offset and no calibration.
    void run_calibration_page();

    // A print is on its way: its outcome has not been shown yet.
    bool busy() const { return worker_ != nullptr; }
    // Test seam: what a bill's job runs on the worker; an empty function
    // restores print_pdf_or_fallback.
    void set_job_run(JobRun run);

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
    // Runs `job` on a worker; its report (or the Error it threw) is shown
    // when it ends.
    void start(const std::string& printer, std::function<PrintReport()> job);
    void show(const PrintReport& report);

    Composer& composer_;
    QWidget* parent_;
    JobRun job_run_;
    QThread* worker_ = nullptr;
    QProgressDialog* progress_ = nullptr;
};

}  // namespace bank_draft
