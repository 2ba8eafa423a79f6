/*
 * Plays the printing system from a table of printers that the test fills in. Calls look up the
 * printer by name, note what was asked, and answer from that printer's fields, with an unknown
 * name giving a failure or an empty list. Papers added successfully join the table, so later
 * listings include them.
 */
#include "support/fake_print_platform.h"

namespace bank_draft::testing {

namespace {
const PrintFailure NO_SUCH_PRINTER{1801, "the printer was not found (1801)"};
}  // namespace

// The margin counts twice in the sheet size but once in the offsets: 200 mm wide with a left
// margin of 5 gives a 210 mm sheet, printable from 5 to 205.
Sheet printable_mm(double w_mm, double h_mm, int dpi_x, int dpi_y, double left_mm, double top_mm)
{
    return {mm(w_mm + 2 * left_mm), mm(h_mm + 2 * top_mm), mm(left_mm), mm(top_mm),
            mm(left_mm + w_mm),     mm(top_mm + h_mm),     dpi_x,       dpi_y};
}

PrintFailure failure(long code, std::string words) { return {code, std::move(words)}; }

// The platform is registered by raw pointer, so the destructor must clear it before the object
// goes.
FakePrintPlatform::FakePrintPlatform() { set_print_platform(this); }
FakePrintPlatform::~FakePrintPlatform() { set_print_platform(nullptr); }

// The first entry wins when names repeat. The pointer is good only until printers_table changes
// size.
FakePrinter* FakePrintPlatform::find(const std::string& name)
{
    for (FakePrinter& p : printers_table)
        if (p.name == name)
            return &p;
    return nullptr;
}

std::vector<std::string> FakePrintPlatform::printers()
{
    std::vector<std::string> names;
    for (const FakePrinter& p : printers_table)
        names.push_back(p.name);
    return names;
}

std::vector<PaperSpec> FakePrintPlatform::papers(const std::string& printer)
{
    const FakePrinter* p = find(printer);
    return p && !p->unreachable ? p->papers : std::vector<PaperSpec>{};
}

SheetFound FakePrintPlatform::sheet_for(const std::string& printer, const std::optional<PaperSpec>& paper)
{
    // Noted before any check, so failed requests are logged too.
    sheets_asked.emplace_back(printer, paper);
    const FakePrinter* p = find(printer);
    if (!p)
        return {std::nullopt, NO_SUCH_PRINTER};
    if (p->unreachable)
        return {std::nullopt, p->unreachable};
    if (!paper)
        return {p->default_sheet, std::nullopt};
    // A refusal carries neither sheet nor failure, which sets it apart from an unreachable
    // printer.
    if (p->refused.count(paper->form_name))
        return {std::nullopt, std::nullopt};
    // The key drops anything below a tenth of a millimetre: a width of 210050 um becomes 2100, the
    // same as 210000.
    const std::pair<int, int> key{static_cast<int>(paper->width.um / 100), static_cast<int>(paper->height.um / 100)};
    const auto it = p->sheet_by_paper.find(key);
    return {it != p->sheet_by_paper.end() ? it->second : p->default_sheet, std::nullopt};
}

PrintResult FakePrintPlatform::print_image(const std::string& printer, const std::optional<PaperSpec>& paper,
                                           const std::string& job_name, RgbImage image, const ImagePlacement& at)
{
    FakePrinter* p = find(printer);
    if (!p)
        return {PrintResult::Kind::failed, JobState::printed, NO_SUCH_PRINTER};
    // Swapping with an empty vector releases the storage, where clear() would keep the capacity.
    if (!keep_pixels)
        std::vector<unsigned char>().swap(image.pixels);  // its memory goes now, not with the job
    // Jobs to an unreachable printer are logged as well, but those to an unknown one are not.
    jobs.push_back({printer, paper, job_name, std::move(image), at});
    if (p->unreachable)
        return {PrintResult::Kind::failed, JobState::printed, *p->unreachable};
    if (!p->next_jobs.empty()) {
        const PrintResult next = p->next_jobs.front();
        p->next_jobs.pop_front();
        return next;
    }
    return p->job;
}

PaperAdded FakePrintPlatform::add_paper(const std::string& printer, const PaperSpec& paper)
{
    papers_added.emplace_back(printer, paper);
    FakePrinter* p = find(printer);
    if (!p)
        return {PaperAdded::Kind::failed, NO_SUCH_PRINTER};
    // A scripted answer is returned as it is and leaves the paper list unchanged, whatever its
    // kind.
    if (p->add_answer)
        return *p->add_answer;
    p->papers.push_back(paper);
    return {PaperAdded::Kind::added, {}};
}

}  // namespace bank_draft::testing
