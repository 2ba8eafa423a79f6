#pragma once

#include "rgb_image.h"

#include <string>

namespace bank_draft {

// Renders page 0 of the PDF at `dpi` on both axes onto white, each row
// starting at a multiple of `row_alignment` bytes (the filler is white).
// Throws Error with MuPDF's message when the file cannot be opened or rendered.
RgbImage render_pdf_page(const std::string& pdf_path, double dpi, int row_alignment = 1);

// Decodes any image file MuPDF reads (BMP, GIF, TIFF, PNM, ...) into RGB.
// Throws Error when the file is not a readable image.
RgbImage decode_image_file(const std::string& path);

// Reads only the header of an image file: throws Error when MuPDF cannot
// tell its format, size and colours.
void probe_image_file(const std::string& path);

}  // namespace bank_draft
