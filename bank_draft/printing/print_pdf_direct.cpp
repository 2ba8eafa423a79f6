/*
 * Prints a PDF without the caller choosing a placement: print_pdf_direct works one out and hands
 * it to print_pdf_at.
 */
#include "printing/print_job.h"

#include "render/raster.h"
#include "settings.h"

namespace bank_draft {

PrintOutcome print_pdf_at(const std::string& pdf_path, const std::string& printer_name,
                          const std::optional<PaperSpec>& paper, const std::string& job_name, const SheetPlacement& at)
{
    PrintRequest request{pdf_path, printer_name, paper, job_name, at.x_mm, at.y_mm, at.scale_x, at.scale_y};
    return run_print_job(request, [](const std::string& path, int dpi) { return render_pdf_page(path, dpi, 4); });
}

PrintOutcome print_pdf_direct(const std::string& pdf_path, const std::string& printer_name,
                              const std::optional<PaperSpec>& paper, const std::string& job_name)
{
    // The placement comes from the two fixed offsets and the calibration looked up under this
    // printer's name, so the same PDF may land differently on another printer.
    return print_pdf_at(pdf_path, printer_name, paper, job_name,
                        corrected_placement(PRINT_OFFSET_X_MM, PRINT_OFFSET_Y_MM, printer_calibration(printer_name)));
}

}  // namespace bank_draft
