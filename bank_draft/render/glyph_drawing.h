#pragma once

#include "font_set.h"

#include <string>
#include <vector>

namespace bank_draft {

// One glyph as PDF drawing, in thousandths of an em from the glyph origin.
struct GlyphDrawing {
    // Outline glyphs: path operators ready for a content stream, filled with
    // the nonzero rule, and their bounds.
    std::string path;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Colour bitmap glyphs (emoji): 8-bit RGB and alpha rows, and the place
    // of the picture.
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    std::vector<unsigned char> alpha;
    double left = 0, bottom = 0, picture_width = 0, picture_height = 0;

    bool is_bitmap() const { return width > 0 && height > 0; }
};

// The glyph as FreeType gives it, every component of a composite included.
GlyphDrawing draw_glyph(const FontFace& face, unsigned glyph);

// A number for a PDF content stream: no exponent, no locale, at most three
// decimals.
std::string pdf_number(double v);

}  // namespace bank_draft
