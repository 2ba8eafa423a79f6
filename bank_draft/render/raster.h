#pragma once

#include "rgb_image.h"

#include <string>

namespace bank_draft {

// Renders page 0 of the PDF at `dpi` on both axes onto white, each row
// starting at a multiple of `row_alignment` bytes (the filler is white).
// Throws Error with MuPDF's message when the file cannot be opened or rendered.
RgbImage render_pdf_page(const std::string& pdf_path, double dpi, int row_alignment = 1);

// The same for a PDF held in memory, packed rows. With `under`, a picture of
// exactly the page's size at `dpi`, the page is drawn over a copy of it
// instead of white.
RgbImage render_pdf_data(const std::string& pdf, double dpi, const RgbImage* under = nullptr);

struct ImageSize {
    int width = 0;
    int height = 0;
};

// A background larger than a 175 x 115 mm scan at 1200 dpi (about 45 million
// pixels) is refused before it is decoded: a small compressed file can
// otherwise unpack into gigabytes.
inline constexpr long long MAX_IMAGE_PIXELS = 45'000'000;

// Reads a background image file whole (a regular file, at most
// MAX_IMAGE_BYTES) and checks its size from the header. Throws Error with a
// message for the user when it cannot be read as an image or has more than
// MAX_IMAGE_PIXELS pixels.
std::string read_background_image(const std::string& path);

// The width and height an image's header gives; throws Error when MuPDF
// cannot tell its format.
ImageSize probe_image(const std::string& data);

// Decodes any image MuPDF reads (PNG, JPEG, BMP, GIF, TIFF, PNM, ...) into RGB.
// Throws Error when the data is not a readable image.
RgbImage decode_image(const std::string& data);

}  // namespace bank_draft
