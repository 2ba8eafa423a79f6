#include "printing/print_job.h"

#include "render/bill_size.h"

#include <algorithm>
#include <cmath>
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
    const PrintResult result = platform.print_image(request.printer, request.paper, request.job_name, std::move(image),
                                                    bill_on_sheet(request.at));
    switch (result.kind) {
        case PrintResult::Kind::printed:
            return PrintOutcome::printed(sheet.printable_width().mm(), sheet.printable_height().mm());
        case PrintResult::Kind::pending:
            return PrintOutcome::pending(result.state);
        case PrintResult::Kind::failed:
            break;
    }
    return PrintOutcome::failed(result.failure);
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
