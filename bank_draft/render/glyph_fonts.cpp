/*
 * Draws shaped clusters on a libharu page through hand-built Type 3 fonts. code_for maps a cluster
 * to a font index and a one-byte code, writing its glyph procedure at the first meeting and
 * answering from codes_ afterwards. Widths, texts and bounds gather in the current Font as
 * clusters arrive, so finish has to run after the last code_for call. Errors that libharu records
 * surface as exceptions when check_ runs after a group of calls.
 */
#include "glyph_fonts.h"

#include "errors.h"
#include "translations.h"
#include "unicode_text.h"

// The object-level API: dictionaries, arrays, streams, the page's resources.
#include <hpdf_doc.h>
#include <hpdf_objects.h>
#include <hpdf_pages.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace bank_draft {
namespace {

[[noreturn]] void out_of_memory() { throw Error(t("err_pdf_write", {{"reason", t("err_pdf_reason_memory")}})); }

}  // namespace

// The index in `texts` is the character code, so the one-byte code space allows at most 256
// entries. For {"A", "fi"} the lines are <00> <0041> and <01> <00660069>: one code may stand for
// several characters.
std::string to_unicode_cmap(const std::vector<std::string>& texts)
{
    std::string s =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    // A bfchar block may hold at most 100 entries, so 256 texts are written as blocks of 100, 100
    // and 56.
    for (std::size_t i = 0; i < texts.size(); i += 100) {
        const std::size_t n = std::min<std::size_t>(100, texts.size() - i);
        s += std::to_string(n) + " beginbfchar\n";
        for (std::size_t c = i; c < i + n; ++c) {
            char code[8];
            std::snprintf(code, sizeof code, "<%02X> <", static_cast<unsigned>(c));
            s += code;
            // ToUnicode values are big-endian UTF-16, so a character above U+FFFF takes two units:
            // U+1F600 becomes D83DDE00.
            for (char16_t u : to_utf16(texts[c])) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(u));
                s += hex;
            }
            s += ">\n";
        }
        s += "endbfchar\n";
    }
    s += "endcmap\nCMapName currentdict /CMapType exch defineresource pop\nend\nend\n";
    return s;
}

GlyphFonts::GlyphFonts(HPDF_Doc doc, HPDF_Page page, std::function<void()> check)
    : doc_(doc), page_(page), check_(std::move(check))
{
}

const std::string& GlyphFonts::font_name(std::size_t font) const { return fonts_.at(font).name; }

void GlyphFonts::write_content(const std::string& ops)
{
    auto* attr = static_cast<HPDF_PageAttr>(page_->attr);
    if (HPDF_Stream_WriteStr(attr->stream, ops.c_str()) != HPDF_OK) {
        // The check comes first so that an error libharu recorded is reported in its own words;
        // the general I/O error covers a failure it did not record.
        check_();
        throw Error(t("err_pdf_write", {{"reason", t("err_pdf_reason_io")}}));
    }
    check_();
}

const GlyphDrawing& GlyphFonts::glyph(const FontFace* face, unsigned id)
{
    // The key holds the face's address, so faces must outlive this object. Later insertions in the
    // std::map leave references to earlier drawings valid.
    auto key = std::make_pair(face, id);
    if (auto it = glyphs_.find(key); it != glyphs_.end())
        return it->second;
    return glyphs_.emplace(key, draw_glyph(*face, id)).first->second;
}

// The page's font resources, made as libharu makes them.
HPDF_Dict GlyphFonts::page_fonts()
{
    auto* attr = static_cast<HPDF_PageAttr>(page_->attr);
    // The font dictionary is kept in libharu's own slot on the page, so fonts added by either side
    // share one Font resource.
    if (!attr->fonts) {
        auto resources = static_cast<HPDF_Dict>(HPDF_Page_GetInheritableItem(page_, "Resources", HPDF_OCLASS_DICT));
        HPDF_Dict fonts = resources ? HPDF_Dict_New(doc_->mmgr) : nullptr;
        if (!fonts || HPDF_Dict_Add(resources, "Font", fonts) != HPDF_OK)
            out_of_memory();
        attr->fonts = fonts;
    }
    return attr->fonts;
}

// The returned reference points into fonts_ and is good only until the next font is pushed.
// Widths, bounding box and ToUnicode are left to finish, since they depend on every cluster the
// font receives.
GlyphFonts::Font& GlyphFonts::new_font()
{
    Font f;
    f.name = "G" + std::to_string(fonts_.size() + 1);
    f.font = HPDF_Dict_New(doc_->mmgr);
    f.char_procs = HPDF_Dict_New(doc_->mmgr);
    f.differences = HPDF_Array_New(doc_->mmgr);
    f.xobjects = HPDF_Dict_New(doc_->mmgr);
    HPDF_Dict encoding = HPDF_Dict_New(doc_->mmgr);
    HPDF_Dict resources = HPDF_Dict_New(doc_->mmgr);
    HPDF_Array matrix = HPDF_Array_New(doc_->mmgr);
    if (!f.font || !f.char_procs || !f.differences || !f.xobjects || !encoding || !resources || !matrix)
        out_of_memory();
    // Registering the font in the xref first makes it an indirect object, so the page's Font
    // dictionary refers to it instead of holding it inline.
    HPDF_Xref_Add(doc_->xref, f.font);
    HPDF_Dict_AddName(f.font, "Type", "Font");
    HPDF_Dict_AddName(f.font, "Subtype", "Type3");
    // Glyph procedures work in thousandths of an em, which this matrix scales to text space: an
    // advance of 500 at 12 pt moves the pen 6 pt.
    for (double v : {0.001, 0.0, 0.0, 0.001, 0.0, 0.0})
        HPDF_Array_AddReal(matrix, static_cast<HPDF_REAL>(v));
    HPDF_Dict_Add(f.font, "FontMatrix", matrix);
    HPDF_Dict_Add(f.font, "CharProcs", f.char_procs);
    HPDF_Dict_AddName(encoding, "Type", "Encoding");
    // The leading 0 sets the first code; each name appended later takes the next one, so names
    // must be added in code order.
    HPDF_Array_AddNumber(f.differences, 0);
    HPDF_Dict_Add(encoding, "Differences", f.differences);
    HPDF_Dict_Add(f.font, "Encoding", encoding);
    // Glyph procedures look up their images in the font's own resources, not the page's.
    HPDF_Dict_Add(resources, "XObject", f.xobjects);
    HPDF_Dict_Add(f.font, "Resources", resources);
    HPDF_Dict_Add(page_fonts(), f.name.c_str(), f.font);
    check_();
    fonts_.push_back(std::move(f));
    return fonts_.back();
}

GlyphFonts::Code GlyphFonts::code_for(const ShapedCluster& cl)
{
    std::string key = std::to_string(reinterpret_cast<std::uintptr_t>(cl.face)) + "|" + cl.text;
    // The text is in the key beside the glyphs, so equal glyphs standing for different characters
    // get separate codes and ToUnicode entries. Offsets are compared as printed, to three
    // decimals.
    for (const GlyphPlacement& g : cl.glyphs)
        key += "|" + std::to_string(g.glyph) + "," + pdf_number(g.x) + "," + pdf_number(g.y);
    if (auto it = codes_.find(key); it != codes_.end())
        return it->second;

    // A code is one byte, so a font is full at 256 clusters: the 257th distinct cluster gets font
    // index 1, code 0.
    if (fonts_.empty() || fonts_.back().widths.size() == 256)
        new_font();
    Font& f = fonts_.back();
    // The next code is the number of widths stored. Widths, texts and Differences names each grow
    // by one per cluster, which keeps them aligned by code.
    const int code = static_cast<int>(f.widths.size());

    std::string proc;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool first = true;
    for (const GlyphPlacement& g : cl.glyphs) {
        const GlyphDrawing& d = glyph(cl.face, g.glyph);
        // A glyph without ink adds no drawing, but the cluster still gets a code, an advance and
        // its text, so a space can be copied from the PDF.
        if (d.path.empty() && !d.is_bitmap())
            continue;
        if (d.is_bitmap()) {
            std::string image = "I" + std::to_string(++f.images);
            HPDF_Dict_Add(f.xobjects, image.c_str(), bitmap_image(d));
            // An image fills the unit square, so the matrix scales it to the picture's size and
            // shifts it to its place.
            proc += "q " + pdf_number(d.picture_width) + " 0 0 " + pdf_number(d.picture_height) + " " +
                    pdf_number(g.x + d.left) + " " + pdf_number(g.y + d.bottom) + " cm /" + image + " Do Q\n";
        } else {
            // q and Q confine the shift to this glyph; without them the offsets of a cluster's
            // glyphs would add up.
            proc += "q 1 0 0 1 " + pdf_number(g.x) + " " + pdf_number(g.y) + " cm " + d.path + "Q\n";
        }
        // The first drawn glyph sets the bounds outright. Starting from zero would draw the origin
        // into the box: ink from 50 to 400 would be recorded as 0 to 400.
        x0 = first ? g.x + d.x0 : std::min(x0, g.x + d.x0);
        y0 = first ? g.y + d.y0 : std::min(y0, g.y + d.y0);
        x1 = first ? g.x + d.x1 : std::max(x1, g.x + d.x1);
        y1 = first ? g.y + d.y1 : std::max(y1, g.y + d.y1);
        first = false;
    }
    // Outline glyphs take the text colour (d1); colour bitmaps keep their own (d0).
    const std::string head = cl.face->color_bitmaps
                                 ? pdf_number(cl.advance) + " 0 d0\n"
                                 : pdf_number(cl.advance) + " 0 " + pdf_number(x0) + " " + pdf_number(y0) + " " +
                                       pdf_number(x1) + " " + pdf_number(y1) + " d1\n";
    HPDF_Dict stream = HPDF_DictStream_New(doc_->mmgr, doc_->xref);
    if (!stream)
        out_of_memory();
    stream->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
    HPDF_Stream_WriteStr(stream->stream, (head + proc).c_str());
    const std::string name = "c" + std::to_string(code);
    HPDF_Dict_Add(f.char_procs, name.c_str(), stream);
    HPDF_Array_AddName(f.differences, name.c_str());
    check_();

    if (!first) {
        // Equal corners mean that no ink has been merged into the font's box yet, so the cluster's
        // bounds replace it instead of being joined with zeros.
        const bool empty = f.x0 == f.x1 && f.y0 == f.y1;
        f.x0 = empty ? x0 : std::min(f.x0, x0);
        f.y0 = empty ? y0 : std::min(f.y0, y0);
        f.x1 = empty ? x1 : std::max(f.x1, x1);
        f.y1 = empty ? y1 : std::max(f.y1, y1);
    }
    f.widths.push_back(cl.advance);
    f.texts.push_back(cl.text);
    const Code result{fonts_.size() - 1, code};
    codes_.emplace(key, result);
    return result;
}

HPDF_Image GlyphFonts::bitmap_image(const GlyphDrawing& d)
{
    const auto w = static_cast<HPDF_UINT>(d.width);
    const auto h = static_cast<HPDF_UINT>(d.height);
    HPDF_Image image = HPDF_LoadRawImageFromMem(doc_, d.rgb.data(), w, h, HPDF_CS_DEVICE_RGB, 8);
    HPDF_Image mask = HPDF_LoadRawImageFromMem(doc_, d.alpha.data(), w, h, HPDF_CS_DEVICE_GRAY, 8);
    // A failed load gives a null image, so the check has to throw before the filters are set
    // through the pointers.
    check_();
    image->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
    mask->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
    // The alpha rows become a soft mask, which lets the page show through the transparent parts of
    // the picture.
    HPDF_Image_AddSMask(image, mask);
    check_();
    return image;
}

void GlyphFonts::finish()
{
    for (Font& f : fonts_) {
        HPDF_Dict_AddNumber(f.font, "FirstChar", 0);
        // Codes run from 0 without gaps, so three clusters give LastChar 2 and three widths.
        HPDF_Dict_AddNumber(f.font, "LastChar", static_cast<HPDF_INT32>(f.widths.size()) - 1);
        HPDF_Array widths = HPDF_Array_New(doc_->mmgr);
        HPDF_Array bbox = HPDF_Array_New(doc_->mmgr);
        HPDF_Dict cmap = HPDF_DictStream_New(doc_->mmgr, doc_->xref);
        if (!widths || !bbox || !cmap)
            out_of_memory();
        for (double w : f.widths)
            HPDF_Array_AddReal(widths, static_cast<HPDF_REAL>(w));
        HPDF_Dict_Add(f.font, "Widths", widths);
        for (double v : {f.x0, f.y0, f.x1, f.y1})
            HPDF_Array_AddReal(bbox, static_cast<HPDF_REAL>(v));
        HPDF_Dict_Add(f.font, "FontBBox", bbox);
        cmap->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
        HPDF_Stream_WriteStr(cmap->stream, to_unicode_cmap(f.texts).c_str());
        HPDF_Dict_Add(f.font, "ToUnicode", cmap);
        check_();
    }
}

}  // namespace bank_draft
