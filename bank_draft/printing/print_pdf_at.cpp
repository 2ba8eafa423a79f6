/*
 * Joins the print job to the PDF renderer: the arguments become one request, and run_print_job
 * calls the raster back with the resolution it took from the sheet.
 */
#include "printing/print_job.h"

#include "render/raster.h"

namespace bank_draft {

PrintOutcome print_pdf_at(const std::string& pdf_path, const std::string& printer_name,
                          const std::optional<PaperSpec>& paper, const std::string& job_name, const SheetPlacement& at,
                          SheetLog* log, const SheetRecord& sheet)
{
    const PrintRequest request{pdf_path, printer_name, paper, job_name, at, log, sheet};
    return run_print_job(request, [](const std::string& path, int dpi) { return render_pdf_page(path, dpi, 4); });
}

}  // namespace bank_draft
