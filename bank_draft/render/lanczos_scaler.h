#pragma once

#include "rgb_image.h"

namespace bank_draft {

// Resizes to exactly width x height with Lanczos resampling. Throws Error
// for an empty source or target.
RgbImage scale_lanczos(const RgbImage& src, int width, int height);

}  // namespace bank_draft
