#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct FT_FaceRec_;
struct FT_LibraryRec_;
struct hb_font_t;
struct _FcFontSet;
struct _FcCharSet;

namespace bank_draft {

// One installed font file, open for shaping (HarfBuzz) and for outlines and
// bitmaps (FreeType).
struct FontFace {
    std::string file;
    int index = 0;
    FT_FaceRec_* ft = nullptr;
    hb_font_t* hb = nullptr;
    unsigned units_per_em = 1000;
    bool color_bitmaps = false;  // drawn from bitmaps, not outlines (emoji)
    _FcCharSet* charset = nullptr;

    FontFace() = default;
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    ~FontFace();
    bool has(char32_t c) const;
};

// The installed fonts, found through fontconfig, for one composition. For
// each script the script's own Noto family comes first (Noto Color Emoji for
// USCRIPT_SYMBOLS_EMOJI), then Noto Sans, then whatever fontconfig ranks
// next; a character goes to the first of them that has it.
class FontSet {
public:
    FontSet();
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // The face that has every character of `cluster` that needs a glyph, or
    // failing that its first character; nullptr when no installed font has it.
    const FontFace* face_for(std::u32string_view cluster, int script, bool bold);

private:
    _FcFontSet* candidates(int script, bool bold);
    const FontFace* open(const std::string& file, int index, _FcCharSet* charset);

    FT_LibraryRec_* library_ = nullptr;
    std::map<std::pair<int, bool>, _FcFontSet*> candidates_;
    std::map<std::pair<std::string, int>, std::unique_ptr<FontFace>> faces_;
};

}  // namespace bank_draft
