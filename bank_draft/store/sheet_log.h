#pragma once

#include <cstdint>
#include <string>

namespace bank_draft {

// What became of one sheet sent to a printer. A sheet is `sent` from before
// its job goes out until the job's outcome is known, so a run that dies half
// way leaves the truth; the user later judges a printed sheet good or spoiled.
enum class SheetState { sent, printed, failed, spoiled, good };

// Everything that decided where a bill landed, as it was when the sheet went
// out. Lengths in millimetres.
struct SheetRecord {
    std::int64_t draft_id = 0;
    std::string serial;  // kept with the sheet: the draft may be deleted later
    std::string printer;
    std::string paper_name;  // empty: the printer's default paper
    double paper_width_mm = 0;
    double paper_height_mm = 0;
    double offset_x_mm = 0;
    double offset_y_mm = 0;
    double calibration_offset_x_mm = 0;
    double calibration_offset_y_mm = 0;
    double calibration_scale_x = 1;
    double calibration_scale_y = 1;
    std::string layout_path;  // empty: the built-in positions
    std::string layout_hash;  // of the layout file's bytes; empty with no file
};

// Where a print run reports each sheet. Called from the thread that runs the
// jobs; an implementation keeps no state a second thread could race on.
class SheetLog {
public:
    virtual ~SheetLog() = default;
    // Before the job is sent: records the sheet as `sent`; returns its id.
    virtual std::int64_t sheet_sent(const SheetRecord& sheet) = 0;
    // After the job: `printed` or `failed`, with the system's code and words.
    // A job still pending when the run stopped waiting stays `sent`.
    virtual void sheet_finished(std::int64_t sheet_id, SheetState state, int code, const std::string& reason) = 0;
    // The user's word on a printed sheet: `good` or `spoiled`.
    virtual void sheet_judged(std::int64_t sheet_id, SheetState state) = 0;
};

// Records nothing: for callers that keep no history.
class NoSheetLog final : public SheetLog {
public:
    std::int64_t sheet_sent(const SheetRecord&) override { return 0; }
    void sheet_finished(std::int64_t, SheetState, int, const std::string&) override {}
    void sheet_judged(std::int64_t, SheetState) override {}
};

}  // namespace bank_draft
