#pragma once

#include "printing/print_platform.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bank_draft::testing {

// A sheet whose printable area is w x h mm, starting `left` x `top` mm into
// a sheet with margins alike on both sides, at the given resolutions.
Sheet printable_mm(double w_mm, double h_mm, int dpi_x = 600, int dpi_y = 600, double left_mm = 0, double top_mm = 0);

// A failure as a system would give it: a code and words of the test's own.
PrintFailure failure(long code, std::string words = "it failed");

// One printer as a table: the papers it lists, the sheet it keeps for each
// paper asked (by size, in tenths of a millimetre; any other paper gets its
// default sheet), the papers it refuses outright, and what its jobs and its
// paper registration come to.
struct FakePrinter {
    FakePrinter(std::string n = {}, std::vector<PaperSpec> p = {}) : name(std::move(n)), papers(std::move(p)) {}
    std::string name;
    std::vector<PaperSpec> papers;
    Sheet default_sheet = printable_mm(203.2, 289.6);
    std::map<std::pair<int, int>, Sheet> sheet_by_paper;
    std::set<std::string> refused;            // paper names it refuses outright
    std::optional<PrintFailure> unreachable;  // every sheet and job fails with this
    PrintResult job{PrintResult::Kind::printed, JobState::printed, {}};
    // What the next jobs come to, in turn, before `job` again.
    std::deque<PrintResult> next_jobs;
    // None: added, and the paper joins `papers`.
    std::optional<PaperAdded> add_answer;
};

// A scriptable print platform; it installs itself for its lifetime.
class FakePrintPlatform final : public PrintPlatform {
public:
    FakePrintPlatform();
    ~FakePrintPlatform() override;
    FakePrintPlatform(const FakePrintPlatform&) = delete;
    FakePrintPlatform& operator=(const FakePrintPlatform&) = delete;

    std::vector<FakePrinter> printers_table;
    std::optional<std::string> default_name;
    bool keep_pixels = true;

    // What was asked.
    std::vector<std::pair<std::string, std::optional<PaperSpec>>> sheets_asked;
    struct Job {
        std::string printer;
        std::optional<PaperSpec> paper;
        std::string name;
        RgbImage image;  // its pixels only with keep_pixels
        ImagePlacement at;
    };
    std::vector<Job> jobs;
    std::vector<std::pair<std::string, PaperSpec>> papers_added;

    std::vector<std::string> printers() override;
    std::optional<std::string> default_printer() override { return default_name; }
    std::vector<PaperSpec> papers(const std::string& printer) override;
    SheetFound sheet_for(const std::string& printer, const std::optional<PaperSpec>& paper) override;
    PrintResult print_image(const std::string& printer, const std::optional<PaperSpec>& paper,
                            const std::string& job_name, RgbImage image, const ImagePlacement& at) override;
    PaperAdded add_paper(const std::string& printer, const PaperSpec& paper) override;

private:
    FakePrinter* find(const std::string& name);
};

}  // namespace bank_draft::testing
