#include "printing/print_job.h"

#include "render/raster.h"
#include "settings.h"

namespace bank_draft {

PrintOutcome print_pdf_direct(const std::string& pdf_path, const std::string& printer_name,
                              const std::optional<PaperSpec>& paper, const std::string& job_name)
{
    PrintRequest request{pdf_path, printer_name, paper, job_name, PRINT_OFFSET_X_MM, PRINT_OFFSET_Y_MM};
    return run_print_job(request, [](const std::string& path, int dpi) { return render_pdf_page(path, dpi, 4); });
}

}  // namespace bank_draft
