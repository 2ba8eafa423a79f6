#pragma once

#include "printing/calibration.h"
#include "printing/print_platform.h"
#include "printing/spooler.h"
#include "render/bill_size.h"
#include "render/rgb_image.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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
    long code = 0;  // failed: the platform's error code
    JobState state = JobState::printed;  // pending: why it has not printed

    static PrintOutcome printed(double w, double h) { return {Kind::printed, w, h, 0, JobState::printed}; }
    static PrintOutcome failed(long code) { return {Kind::failed, 0, 0, code, JobState::printed}; }
    static PrintOutcome clamped() { return {Kind::clamped, 0, 0, 0, JobState::printed}; }
    static PrintOutcome pending(JobState why) { return {Kind::pending, 0, 0, 0, why}; }
};


// Renders page 0 of a PDF at `dpi` on both axes; throws Error on failure.
// Rows aligned to 4 bytes spare the job a copy of the page.
using PageRaster = std::function<RgbImage(const std::string& pdf_path, int dpi)>;

struct PrintRequest {
    std::string pdf_path;
    std::string printer;
    std::optional<PaperSpec> paper;  // none: the printer's default paper
    std::string job_name = BILL_JOB_NAME;
    double offset_x_mm = 0;  // moves the image right and down on the sheet
    double offset_y_mm = 0;
    double scale_x = 1.0;  // multiplies the image's size on paper
    double scale_y = 1.0;
};

// A packed device-independent bitmap: BGR, rows top first, each filled up
// with zero bytes to a multiple of 4.
struct DibImage {
    BitmapInfoHeader header;
    std::vector<std::uint8_t> bits;
};
// Takes the image's own buffer when its rows lie 4-byte aligned already.
DibImage pack_dib(RgbImage image);

// Where the bill lands, in device pixels of the printable area.
struct Placement {
    int x, y, width, height;
};
Placement bill_placement(int dpi_x, int dpi_y, int physical_offset_x, int physical_offset_y, double offset_x_mm,
                         double offset_y_mm, double scale_x = 1.0, double scale_y = 1.0);

// Prints the first page of the PDF as one bitmap at the bill's true size
// times the scales, its corner on the sheet's corner moved by the offsets.
// Clamped, with nothing printed, when the printable area is more than 15 mm
// off the requested paper on either axis. Pending when the spooler took the
// job but has not printed it. A printer that cannot be reached fails with the
// reason, not clamped. Raster errors leave as exceptions.
PrintOutcome run_print_job(const PrintRequest& request, const PageRaster& raster);

// The sheet and printable area of `printer` on `paper` (none: its default),
// as a job would get them; none when no device context tells.
std::optional<PrintableArea> measure_printable_area(const std::string& printer, const std::optional<PaperSpec>& paper);

// run_print_job with MuPDF's raster, the bill placed at `at`.
PrintOutcome print_pdf_at(const std::string& pdf_path, const std::string& printer_name,
                          const std::optional<PaperSpec>& paper, const std::string& job_name, const SheetPlacement& at);

// print_pdf_at with the print offsets of the settings as the printer's
// calibration corrects them.
PrintOutcome print_pdf_direct(const std::string& pdf_path, const std::string& printer_name,
                              const std::optional<PaperSpec>& paper, const std::string& job_name);

}  // namespace bank_draft
