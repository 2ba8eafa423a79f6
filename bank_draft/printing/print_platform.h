#pragma once

#include "printing/length.h"
#include "render/rgb_image.h"

#include <optional>
#include <string>
#include <vector>

namespace bank_draft {

// The printers as the program sees them, whatever the system behind: their
// names, their papers, the sheet each keeps for a paper asked, a picture
// printed at a place on that sheet, and the bill paper added to them. What is
// decided alike for every system (which paper, the clamp, the fallback
// height, the calibration, the printable-area check) stays above this seam;
// what one system needs (device modes, queues, wide strings) stays below it.

inline const std::string BILL_FORM_NAME = "Bill Of Exchange 175x115";

// A paper: its name and size. std::nullopt in its place means the printer's
// default paper.
struct PaperSpec {
    std::string form_name;
    Length width;
    Length height;
    bool operator==(const PaperSpec&) const = default;
};

// The sheet a printer keeps for a paper: its size, the printable area from
// the sheet's top-left corner, and the resolution a page is drawn at.
struct Sheet {
    Length width, height;
    Length left, top, right, bottom;
    int dpi_x = 0, dpi_y = 0;
    Length printable_width() const { return right - left; }
    Length printable_height() const { return bottom - top; }
    bool operator==(const Sheet&) const = default;
};

// A failure as the system names it: its own status code and that code's
// cause in the user's words ("the job was cancelled (1288)").
struct PrintFailure {
    long code = 0;
    std::string words;
    bool operator==(const PrintFailure&) const = default;
};

// What sheet_for found: the sheet kept, or the paper refused outright (no
// sheet, no failure), or the printer out of reach (the failure).
struct SheetFound {
    std::optional<Sheet> sheet;
    std::optional<PrintFailure> failure;
};

// Where a job stands once handed over: printed, or still waiting because its
// queue is paused, its printer stopped or unreachable, its queue gone, or for
// no reason the system tells.
enum class JobState { printed, paused, stopped, gone, waiting };

// A picture's place on the sheet, from the sheet's top-left corner.
struct ImagePlacement {
    Length x, y, width, height;
    bool operator==(const ImagePlacement&) const = default;
};

struct PrintResult {
    enum class Kind { printed, pending, failed };
    Kind kind = Kind::failed;
    JobState state = JobState::printed;  // pending: why it has not printed
    PrintFailure failure;                // failed: why
};

// Adding a paper to a printer: added, there already, or refused and why.
struct PaperAdded {
    enum class Kind { added, exists, failed };
    Kind kind = Kind::failed;
    PrintFailure failure;
    bool operator==(const PaperAdded&) const = default;
};

class PrintPlatform {
public:
    virtual ~PrintPlatform() = default;

    // Every failure gives the empty list or nothing.
    virtual std::vector<std::string> printers() = 0;
    virtual std::optional<std::string> default_printer() = 0;
    virtual std::vector<PaperSpec> papers(const std::string& printer) = 0;

    // The sheet `printer` really keeps when asked for `paper` (none: its
    // default); a system may keep another paper than the one asked. Throws
    // Error, asking nothing of the printer, for a paper it cannot even name.
    virtual SheetFound sheet_for(const std::string& printer, const std::optional<PaperSpec>& paper) = 0;

    // Prints `image` as one page on `paper`, stretched over `at`, and waits
    // for the system to tell whether the job has been printed. Throws Error
    // like sheet_for.
    virtual PrintResult print_image(const std::string& printer, const std::optional<PaperSpec>& paper,
                                    const std::string& job_name, RgbImage image, const ImagePlacement& at) = 0;

    virtual PaperAdded add_paper(const std::string& printer, const PaperSpec& paper) = 0;
};

// The backend in use: the build's own, unless a test installed another.
PrintPlatform& print_platform();
// Installs `platform` (not owned) in place of the build's; nullptr restores it.
void set_print_platform(PrintPlatform* platform);

// The build's backend, defined in the platform's folder.
PrintPlatform& system_print_platform();

}  // namespace bank_draft
