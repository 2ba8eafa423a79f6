/*
 * Picks an installed font for a cluster of characters and opens it for both FreeType and HarfBuzz.
 * face_for takes the ranked list for the script and weight from candidates, compares character
 * sets along it, and has open load the chosen file. Lists and faces are cached in the FontSet,
 * failed opens included, so a returned face lives no longer than its set.
 */
#include "font_set.h"

#include "errors.h"
#include "translations.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <mutex>

namespace bank_draft {

namespace {

// Builds the fontconfig query. Families added earlier are preferred, so the script's own family
// must go in before Noto Sans.
std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern_for(int script, bool bold)
{
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> p(FcPatternCreate(), &FcPatternDestroy);
    if (!p)
        throw Error(t("err_font_memory"));
    std::string family;
    if (script == USCRIPT_SYMBOLS_EMOJI) {
        family = "Noto Color Emoji";
    } else if (script != USCRIPT_COMMON && script != USCRIPT_INHERITED && script != USCRIPT_LATIN) {
        // ICU names use underscores where font families have spaces: "Canadian_Aboriginal" becomes
        // "Noto Sans Canadian Aboriginal".
        const char* name = uscript_getName(static_cast<UScriptCode>(script));
        family = std::string("Noto Sans ") + (name ? name : "");
        for (char& c : family)
            if (c == '_')
                c = ' ';
    }
    if (!family.empty())
        FcPatternAddString(p.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(p.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("Noto Sans"));
    FcPatternAddInteger(p.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p.get(), FC_SLANT, FC_SLANT_ROMAN);
    // Fontconfig expects both substitutions, in this order, before a pattern is sorted against the
    // installed fonts.
    FcConfigSubstitute(nullptr, p.get(), FcMatchPattern);
    FcDefaultSubstitute(p.get());
    return p;
}

bool needs_glyph(char32_t c)
{
    // Joiners and variation selectors are ignorable, so a font is not passed over for lacking
    // them.
    return !u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

}  // namespace

FontFace::~FontFace()
{
    // Each handle may still be null, because open drops a half-built face when a later step fails.
    if (hb)
        hb_font_destroy(hb);
    if (ft)
        FT_Done_Face(ft);
    if (charset)
        FcCharSetDestroy(charset);
}

bool FontFace::has(char32_t c) const { return charset && FcCharSetHasChar(charset, c); }

FontSet::FontSet()
{
    // Fontconfig is initialised once per process; the kept result makes later constructions throw
    // too if that failed.
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = FcInit() == FcTrue; });
    if (!ready)
        throw Error(t("err_font_config"));
    if (FT_Init_FreeType(&library_) != 0)
        throw Error(t("err_font_engine"));
}

FontSet::~FontSet()
{
    // Faces must go before the library that owns them: FT_Done_FreeType would free them and leave
    // the FontFace destructors with dangling handles.
    faces_.clear();
    for (auto& [key, set] : candidates_)
        FcFontSetDestroy(set);
    FT_Done_FreeType(library_);
}

_FcFontSet* FontSet::candidates(int script, bool bold)
{
    auto key = std::make_pair(script, bold);
    if (auto it = candidates_.find(key); it != candidates_.end())
        return it->second;
    auto pattern = pattern_for(script, bold);
    FcResult result = FcResultNoMatch;
    // Trimmed: a font that adds no character to those before it is never chosen.
    FcFontSet* set = FcFontSort(nullptr, pattern.get(), FcTrue, nullptr, &result);
    candidates_[key] = set;
    return set;
}

const FontFace* FontSet::open(const std::string& file, int index, _FcCharSet* charset)
{
    auto key = std::make_pair(file, index);
    if (auto it = faces_.find(key); it != faces_.end())
        return it->second.get();
    auto face = std::make_unique<FontFace>();
    face->file = file;
    face->index = index;
    if (FT_New_Face(library_, file.c_str(), index, &face->ft) != 0) {
        face->ft = nullptr;
        // The null entry is remembered, so a file that will not open is not tried again.
        return faces_.emplace(key, nullptr).first->second.get();
    }
    face->color_bitmaps = FT_HAS_COLOR(face->ft) && !FT_IS_SCALABLE(face->ft) && face->ft->num_fixed_sizes > 0;
    // A bitmap-only face cannot be scaled, so its first fixed size is selected for later glyph
    // loads.
    if (face->color_bitmaps)
        FT_Select_Size(face->ft, 0);
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
    if (!blob)
        return faces_.emplace(key, nullptr).first->second.get();
    hb_face_t* hb_face = hb_face_create(blob, static_cast<unsigned>(index));
    // The HarfBuzz face holds its own reference to the blob, as the font does to the face, so the
    // local ones are released.
    hb_blob_destroy(blob);
    // FreeType gives no em for a bitmap-only face; the font's head table has it.
    face->units_per_em = hb_face_get_upem(hb_face);
    face->hb = hb_font_create(hb_face);
    hb_face_destroy(hb_face);
    // The caller's set belongs to a fontconfig pattern; this takes a reference that the destructor
    // gives back.
    face->charset = FcCharSetCopy(charset);
    return faces_.emplace(key, std::move(face)).first->second.get();
}

const FontFace* FontSet::face_for(std::u32string_view cluster, int script, bool bold)
{
    FcFontSet* set = candidates(script, bold);
    if (!set || cluster.empty())
        return nullptr;
    std::u32string needed;
    for (char32_t c : cluster)
        if (needs_glyph(c))
            needed += c;
    // Keeps needed[0] valid for a cluster made up solely of ignorable characters.
    if (needed.empty())
        needed.assign(1, cluster.front());

    auto face_at = [&](int i) -> const FontFace* {
        FcPattern* p = set->fonts[i];
        FcCharSet* cs = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetCharSet(p, FC_CHARSET, 0, &cs) != FcResultMatch ||
            FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch)
            return nullptr;
        FcPatternGetInteger(p, FC_INDEX, 0, &index);
        return open(reinterpret_cast<const char*>(file), index, cs);
    };
    // A cluster stays in one font: a base letter and its marks drawn from
    // two fonts would not join.
    int first_with_base = -1;
    // The first face covering the whole cluster wins, even behind a partial match: if font 0 has
    // the base letter and font 2 has letter and mark, font 2 is taken. A full match that fails to
    // open is skipped.
    for (int i = 0; i < set->nfont; ++i) {
        FcCharSet* cs = nullptr;
        if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &cs) != FcResultMatch)
            continue;
        bool all = true;
        for (char32_t c : needed)
            all = all && FcCharSetHasChar(cs, c);
        if (all) {
            if (const FontFace* f = face_at(i))
                return f;
        } else if (first_with_base < 0 && FcCharSetHasChar(cs, needed[0])) {
            first_with_base = i;
        }
    }
    if (first_with_base >= 0)
        return face_at(first_with_base);
    return nullptr;
}

}  // namespace bank_draft
