#pragma once

#include "render/bill_size.h"
#include "rgb_image.h"

#include <memory>
#include <string>

namespace bank_draft {

// The bill page holding only the background image `data` (the checked bytes
// of the file at `path`) stretched over `sheet`, rendered at `dpi` onto white. The previews draw
// their texts over a copy of it: decoding and drawing the scan is most of a
// preview's time, and the layer is the same for as long as the file's bytes
// are. The last layers made are kept, keyed by the bytes themselves, so a
// changed file is always seen. Throws Error as the composition does.
std::shared_ptr<const RgbImage> background_layer(const std::string& data, const std::string& path, double dpi,
                                                 const SheetSize& sheet = {});

}  // namespace bank_draft
