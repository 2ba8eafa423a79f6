#pragma once

#include "printing/calibration.h"
#include "printing/print_platform.h"
#include "printing/printable_area.h"
#include "render/rgb_image.h"
#include "store/sheet_log.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace bank_draft {

inline const std::string BILL_JOB_NAME = "Bill of Exchange";
inline const std::string CALIBRATION_JOB_NAME = "Calibration Page";

// The result of a print job.
struct PrintOutcome {
    // pending: handed over, but not printed when the job stopped waiting.
    enum class Kind { printed, failed, clamped, pending };
    static constexpr const char* CLAMPED_MARKER = "FORM_CLAMPED";

    Kind kind = Kind::failed;
    double width_mm = 0;  // printed: the printable area measured
    double height_mm = 0;
    PrintFailure failure;                // failed: the system's code and its words
    JobState state = JobState::printed;  // pending: why it has not printed
    std::int64_t sheet_id = 0;           // the log's record of the sheet sent; 0: none

    static PrintOutcome printed(double w, double h) { return {Kind::printed, w, h, {}, JobState::printed}; }
    static PrintOutcome failed(PrintFailure why) { return {Kind::failed, 0, 0, std::move(why), JobState::printed}; }
    static PrintOutcome clamped() { return {Kind::clamped, 0, 0, {}, JobState::printed}; }
    static PrintOutcome pending(JobState why) { return {Kind::pending, 0, 0, {}, why}; }
};

// Renders page 0 of a PDF at `dpi` on both axes; throws Error on failure.
using PageRaster = std::function<RgbImage(const std::string& pdf_path, int dpi)>;

struct PrintRequest {
    std::string pdf_path;
    std::string printer;
    std::optional<PaperSpec> paper;  // none: the printer's default paper
    std::string job_name = BILL_JOB_NAME;
    SheetPlacement at;  // the bill's corner on the sheet and its scales
    // Where the sheet is recorded, if anywhere: `sent` just before the job
    // goes to the printer, then printed or failed once that is known. `sheet`
    // carries what the caller decided (the draft, offsets, calibration,
    // layout); the printer, the paper asked and the size kept are the job's.
    SheetLog* log = nullptr;
    SheetRecord sheet = {};
};

// Where the bill lands on the sheet: its corner at the placement's, its size
// the bill's times the scales.
ImagePlacement bill_on_sheet(const SheetPlacement& at);

// Whether a printer that kept `kept` for `asked` kept the paper asked: its
// printable area within 15 mm of the paper on each axis.
bool paper_kept(const Sheet& kept, const PaperSpec& asked);

// Prints the first page of the PDF as one picture at the bill's true size
// times the scales, its corner on the sheet's corner moved by the offsets.
// Clamped, with nothing printed, when the printer refuses the paper or its
// printable area is more than 15 mm off the paper on either axis. Pending
// when the system took the job but has not printed it. A printer that cannot
// be reached fails with the reason, not clamped. Raster errors leave as
// exceptions.
PrintOutcome run_print_job(const PrintRequest& request, const PageRaster& raster);

// The sheet and printable area of `printer` on `paper` (none: its default),
// as a job would get them; none when the printer tells nothing.
std::optional<PrintableArea> measure_printable_area(const std::string& printer, const std::optional<PaperSpec>& paper);

// run_print_job with MuPDF's raster, the bill placed at `at` (for a bill:
// corrected_placement of the offsets and the printer's calibration), the
// sheet recorded in `log` when one is given.
PrintOutcome print_pdf_at(const std::string& pdf_path, const std::string& printer_name,
                          const std::optional<PaperSpec>& paper, const std::string& job_name, const SheetPlacement& at,
                          SheetLog* log = nullptr, const SheetRecord& sheet = {});

}  // namespace bank_draft
