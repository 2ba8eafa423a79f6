#include "printing/print_job.h"

#include "render/bill_size.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace bank_draft {

namespace {
constexpr double SIZE_TOLERANCE_MM = 15.0;
}  // namespace

ImagePlacement bill_on_sheet(const SheetPlacement& at)
{
    return {mm(at.x_mm), mm(at.y_mm), mm(at.page.width_mm * at.scale_x), mm(at.page.height_mm * at.scale_y)};
}

bool paper_kept(const Sheet& kept, const PaperSpec& asked)
{
    return std::fabs(kept.printable_width().mm() - asked.width.mm()) <= SIZE_TOLERANCE_MM &&
           std::fabs(kept.printable_height().mm() - asked.height.mm()) <= SIZE_TOLERANCE_MM;
}

PrintOutcome run_print_job(const PrintRequest& request, const PageRaster& raster)
{
    PrintPlatform& platform = print_platform();
    const SheetFound found = platform.sheet_for(request.printer, request.paper);
    if (found.failure)
        return PrintOutcome::failed(*found.failure);
    // Systems may keep their own paper; the printable area tells what they
    // really chose.
    if (!found.sheet || (request.paper && !paper_kept(*found.sheet, *request.paper)))
        return PrintOutcome::clamped();
    const Sheet& sheet = *found.sheet;
    RgbImage image = raster(request.pdf_path, std::max(sheet.dpi_x, sheet.dpi_y));
    // Written before the job goes out, so that a run killed while the printer
    // holds it leaves "sent", never "printed". A sheet that cannot be
    // recorded is not printed: the error leaves as an exception.
    std::int64_t sheet_id = 0;
    if (request.log) {
        SheetRecord record = request.sheet;
        record.printer = request.printer;
        record.paper_name = request.paper ? request.paper->form_name : std::string();
        record.paper_width_mm = sheet.width.mm();
        record.paper_height_mm = sheet.height.mm();
        sheet_id = request.log->sheet_sent(record);
    }
    const PrintResult result = platform.print_image(request.printer, request.paper, request.job_name, std::move(image),
                                                    bill_on_sheet(request.at));
    if (request.log && result.kind != PrintResult::Kind::pending) {
        const bool printed = result.kind == PrintResult::Kind::printed;
        try {
            request.log->sheet_finished(sheet_id, printed ? SheetState::printed : SheetState::failed,
                                        printed ? 0 : static_cast<int>(result.failure.code),
                                        printed ? std::string() : result.failure.words);
        } catch (const std::exception&) {
            // The sheet has gone out: its outcome is still told, and the
            // record stays "sent", which is never more than the truth.
        }
    }
    PrintOutcome outcome = result.kind == PrintResult::Kind::printed
                               ? PrintOutcome::printed(sheet.printable_width().mm(), sheet.printable_height().mm())
                           : result.kind == PrintResult::Kind::pending ? PrintOutcome::pending(result.state)
                                                                       : PrintOutcome::failed(result.failure);
    outcome.sheet_id = sheet_id;
    return outcome;
}

std::optional<PrintableArea> measure_printable_area(const std::string& printer, const std::optional<PaperSpec>& paper)
{
    const SheetFound found = print_platform().sheet_for(printer, paper);
    if (!found.sheet)
        return std::nullopt;
    const Sheet& s = *found.sheet;
    return PrintableArea{s.width.mm(), s.height.mm(), s.left.mm(), s.top.mm(), s.right.mm(), s.bottom.mm()};
}

}  // namespace bank_draft
