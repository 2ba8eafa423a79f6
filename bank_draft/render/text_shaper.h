#pragma once

#include "font_set.h"

#include <string>
#include <string_view>
#include <vector>

namespace bank_draft {

// Lengths on a shaped line are in thousandths of the font size.
struct GlyphPlacement {
    unsigned glyph = 0;
    double x = 0.0;  // from the cluster's origin
    double y = 0.0;
};

// The glyphs that stand for some characters together: one letter with its
// marks, a ligature, an emoji sequence.
struct ShapedCluster {
    const FontFace* face = nullptr;
    std::string text;  // the characters, UTF-8, in logical order
    double x = 0.0;    // origin from the start of the line
    double advance = 0.0;
    std::vector<GlyphPlacement> glyphs;
};

struct ShapedLine {
    std::vector<ShapedCluster> clusters;  // in logical order
    double advance = 0.0;
    std::u32string missing;  // characters that no installed font has; left out
};

// Lays out one line of any script: right-to-left runs in visual order (ICU),
// a font per user-perceived character (fontconfig), shaping with marks,
// ligatures and joining (HarfBuzz).
class TextShaper {
public:
    ShapedLine shape(std::string_view utf8, bool bold);

private:
    FontSet fonts_;
};

}  // namespace bank_draft
