#pragma once

#include "printing/calibration.h"
#include "printing/print_job.h"
#include "printing/print_platform.h"
#include "render/temp_file.h"
#include "store/sheet_log.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bank_draft {

// One bill of a run: the draft it prints and the serial it is known by.
struct RunBill {
    std::int64_t draft_id = 0;
    std::string serial;
    bool operator==(const RunBill&) const = default;
};

// A bill composed when its turn comes: the file and the layout it was drawn
// with, for the sheet's record.
struct ComposedBill {
    TempFile pdf;
    std::string layout_path;  // empty: the built-in positions
    std::string layout_hash;
};

// What the user says when the printer fails on a sheet: the same bill again,
// this one left failed and the run going on, or the run ended here.
enum class RunChoice { retry, skip, stop };

// What became of one bill of a run.
struct SheetOutcome {
    // pending: handed over, but not printed when the job stopped waiting.
    // not_printed: never sent (the run was stopped or cancelled first).
    enum class Kind { printed, pending, failed, not_printed };
    RunBill bill;
    Kind kind = Kind::not_printed;
    long code = 0;
    std::string reason;          // failed or pending: in the user's words
    std::int64_t sheet_id = 0;   // the log's id of its last sheet; 0: none sent
    double width_mm = 0;         // printed: the printable area measured
    double height_mm = 0;
};

struct RunResult {
    std::vector<SheetOutcome> sheets;  // one per bill, in the run's order
    // The height of the 175 mm paper the bills went on once the printer did
    // not keep the paper asked.
    std::optional<int> fallback_height_mm;
    bool cancelled = false;  // by the user, between sheets
};

// The printer, paper and placement chosen once for a run.
struct RunSetup {
    std::string printer;
    std::optional<PaperSpec> paper;  // none: the printer's default paper
    double offset_x_mm = 0;
    double offset_y_mm = 0;
    std::optional<PrinterCalibration> calibration;
    std::string job_name = BILL_JOB_NAME;
    SheetSize page = {};  // the layouts' sheet: one size for the whole run
};

// How a run meets the world: the bill composed, the job, the user.
struct RunHooks {
    // Composes a bill; an Error fails that bill with its message (the run
    // goes on: the next bill has nothing to do with it).
    std::function<ComposedBill(const RunBill&)> compose;
    // One job: the composed file on `paper` at the run's placement. Empty:
    // print_pdf_at with MuPDF's raster.
    std::function<PrintOutcome(const std::string& pdf_path, const std::optional<PaperSpec>& paper)> print;
    // A sheet failed or was left pending by the printer. Empty: stop.
    std::function<RunChoice(const SheetOutcome& sheet, std::size_t index, std::size_t total)> on_error;
    // Before each bill: its place in the run (from 0) and the bill.
    std::function<void(std::size_t index, std::size_t total, const RunBill& bill)> on_sheet;
    // Set from another thread; read between sheets: the sheet in progress ends.
    const std::atomic<bool>* cancel = nullptr;
};

// A run of bills on one printer and paper: one sheet per bill, in order,
// each composed when its turn comes and reported to the log before its job
// goes out and after it ends. A paper the printer does not keep is replaced
// once for the run by 175 mm by the smallest height the printer honours,
// content at the top, and every later bill of this run and its reprints goes
// on that height. The log is called on the thread that runs the bills.
class PrintRun {
public:
    PrintRun(RunSetup setup, SheetLog& log);

    // Prints `bills` in order. When the printer fails on a sheet, `on_error`
    // decides; a stopped or cancelled run leaves the rest not printed.
    RunResult run(const std::vector<RunBill>& bills, const RunHooks& hooks);

    // The user's word on sheets printed by this run: good or spoiled.
    void judge(const std::vector<SheetOutcome>& sheets, SheetState state);

    const RunSetup& setup() const { return setup_; }
    const SheetPlacement& placement() const { return at_; }
    // The paper the next sheet goes on, once settled.
    std::optional<PaperSpec> paper() const { return fallback_ ? fallback_ : setup_.paper; }

private:
    // Whether the paper is settled, or the run cannot print (its reason).
    std::optional<std::string> settle_paper();
    SheetRecord record_of(const RunBill& bill, const ComposedBill& composed) const;

    RunSetup setup_;
    SheetLog& log_;
    SheetPlacement at_;
    bool settled_ = false;
    std::optional<PaperSpec> fallback_;
    std::optional<int> fallback_height_;
};

}  // namespace bank_draft
