/*
 * Renders a PDF page at the given resolution, then scales the pixels to the requested size.
 */
#include "preview_render.h"

#include "lanczos_scaler.h"
#include "raster.h"

namespace bank_draft {

RgbImage render_preview_image(const std::string& pdf_path, double dpi, int width, int height)
{
    return scale_lanczos(render_pdf_page(pdf_path, dpi), width, height);
}

}  // namespace bank_draft
