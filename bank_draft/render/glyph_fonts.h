#pragma once

#include "glyph_drawing.h"
#include "text_shaper.h"

#include <hpdf.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bank_draft {

// The Type 3 fonts of a libharu page that draw shaped text with the installed
// fonts' own glyphs: up to 256 clusters a font, each drawn by a glyph
// procedure from FreeType's outlines or bitmaps, in thousandths of an em, with
// a ToUnicode map back to its characters. libharu has no public call for a
// Type 3 font nor for raw page content; this is the one place that builds
// them with its object-level API.
class GlyphFonts {
public:
    // `check()` throws when libharu has recorded an error since it last ran.
    GlyphFonts(HPDF_Doc doc, HPDF_Page page, std::function<void()> check);

    struct Code {
        std::size_t font;  // index into the fonts made so far
        int code;
    };
    // The font and code that draw the cluster, making its glyph procedure
    // the first time it is met.
    Code code_for(const ShapedCluster& cluster);
    // The font's resource name on the page ("G1", "G2" ...).
    const std::string& font_name(std::size_t font) const;
    // Appends content operators to the page's content stream.
    void write_content(const std::string& ops);
    // Writes each font's widths, bounding box and ToUnicode map; once, before
    // the document is saved.
    void finish();

private:
    struct Font {
        std::string name;
        HPDF_Dict font = nullptr;
        HPDF_Dict char_procs = nullptr;
        HPDF_Array differences = nullptr;
        HPDF_Dict xobjects = nullptr;
        std::vector<double> widths;
        std::vector<std::string> texts;  // UTF-8, by code
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int images = 0;
    };

    const GlyphDrawing& glyph(const FontFace* face, unsigned id);
    HPDF_Dict page_fonts();
    Font& new_font();
    HPDF_Image bitmap_image(const GlyphDrawing& d);

    HPDF_Doc doc_;
    HPDF_Page page_;
    std::function<void()> check_;
    std::map<std::pair<const FontFace*, unsigned>, GlyphDrawing> glyphs_;
    std::vector<Font> fonts_;
    std::map<std::string, Code> codes_;  // cluster key -> font, code
};

// The ToUnicode map of a Type 3 font: each code stands for its cluster's
// characters.
std::string to_unicode_cmap(const std::vector<std::string>& texts);

}  // namespace bank_draft
