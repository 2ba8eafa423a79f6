#pragma once

#include "rgb_image.h"

#include <string>

namespace bank_draft {

// Rasterises page 0 of the PDF at `dpi` and resizes it to exactly
// width x height with Lanczos resampling. Throws Error on failure.
RgbImage render_preview_image(const std::string& pdf_path, double dpi, int width, int height);

}  // namespace bank_draft
