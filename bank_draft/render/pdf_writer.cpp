#include "pdf_writer.h"

#include "app_paths.h"
#include "errors.h"
#include "raster.h"

#include "glyph_drawing.h"
#include "text_shaper.h"
#include "unicode_text.h"

#include <hpdf.h>
#include <hpdf_doc.h>
#include <hpdf_objects.h>
#include <hpdf_pages.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace bank_draft {

namespace {

// Lines take the colour texts are filled with, `width` points wide.
void stroke_like_fill(HPDF_Page page, double width)
{
    const HPDF_RGBColor c = HPDF_Page_GetRGBFill(page);
    HPDF_Page_SetRGBStroke(page, c.r, c.g, c.b);
    HPDF_Page_SetLineWidth(page, static_cast<HPDF_REAL>(width));
}

struct HpdfError {
    HPDF_STATUS code = 0;
    HPDF_STATUS detail = 0;
};

// libharu reports through this callback and carries on; the writer checks
// the recorded code after each call and throws from C++ code, never from here.
void HPDF_STDCALL record_error(HPDF_STATUS code, HPDF_STATUS detail, void* user)
{
    auto* e = static_cast<HpdfError*>(user);
    if (e->code == 0) {
        e->code = code;
        e->detail = detail;
    }
}

std::string describe(const HpdfError& e)
{
    switch (e.code) {
    case HPDF_FILE_OPEN_ERROR:
        return "the file cannot be opened for writing";
    case HPDF_FILE_IO_ERROR:
        return "the file cannot be written";
    case HPDF_FAILD_TO_ALLOC_MEM:
        return "out of memory";
    default:
        break;
    }
    char buf[80];
    std::snprintf(buf, sizeof buf, "PDF writer error 0x%04X (detail %u)", static_cast<unsigned>(e.code),
                  static_cast<unsigned>(e.detail));
    return buf;
}

// A Type 3 font of up to 256 clusters, each drawn by a glyph procedure
// from FreeType's outlines or bitmaps, in thousandths of an em.
struct GlyphFont {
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

// The ToUnicode map: each code stands for its cluster's characters.
std::string to_unicode_cmap(const std::vector<std::string>& texts)
{
    std::string s =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    for (std::size_t i = 0; i < texts.size(); i += 100) {
        const std::size_t n = std::min<std::size_t>(100, texts.size() - i);
        s += std::to_string(n) + " beginbfchar\n";
        for (std::size_t c = i; c < i + n; ++c) {
            char code[8];
            std::snprintf(code, sizeof code, "<%02X> <", static_cast<unsigned>(c));
            s += code;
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

}  // namespace

std::optional<std::string> to_windows_1252(std::string_view utf8)
{
    std::u16string u16 = to_utf16(one_line(utf8));
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open("windows-1252", &status);
    if (U_FAILURE(status))
        return std::nullopt;
    ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    std::string out(u16.size() + 1, '\0');
    int32_t len = ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()),
                                  reinterpret_cast<const UChar*>(u16.data()), static_cast<int32_t>(u16.size()), &status);
    ucnv_close(conv);
    if (U_FAILURE(status))
        return std::nullopt;
    out.resize(static_cast<std::size_t>(len));
    return out;
}

struct PdfWriter::Impl {
    HpdfError error;
    HPDF_Doc doc = nullptr;
    HPDF_Page page = nullptr;
    HPDF_Font helvetica = nullptr;
    HPDF_Font helvetica_bold = nullptr;
    std::unique_ptr<TextShaper> shaper;
    std::map<std::pair<std::string, bool>, ShapedLine> shaped;
    std::map<std::pair<const FontFace*, unsigned>, GlyphDrawing> glyphs;
    std::vector<GlyphFont> glyph_fonts;
    std::map<std::string, std::pair<std::size_t, int>> cluster_codes;  // cluster key -> font, code

    ~Impl()
    {
        if (doc)
            HPDF_Free(doc);
    }

    void check(const char* what)
    {
        if (error.code == 0)
            return;
        std::string reason = describe(error);
        error = {};
        HPDF_ResetError(doc);
        throw Error(std::string("The bill PDF cannot be written (") + what + "): " + reason + ".");
    }

    HPDF_Font standard_font(bool bold)
    {
        HPDF_Font& f = bold ? helvetica_bold : helvetica;
        if (!f) {
            f = HPDF_GetFont(doc, bold ? "Helvetica-Bold" : "Helvetica", "WinAnsiEncoding");
            check("font");
        }
        return f;
    }

    const ShapedLine& shape(std::string_view utf8, bool bold)
    {
        auto key = std::make_pair(std::string(utf8), bold);
        if (auto it = shaped.find(key); it != shaped.end())
            return it->second;
        if (!shaper)
            shaper = std::make_unique<TextShaper>();
        return shaped.emplace(key, shaper->shape(utf8, bold)).first->second;
    }

    void write_content(const std::string& ops)
    {
        auto* attr = static_cast<HPDF_PageAttr>(page->attr);
        if (HPDF_Stream_WriteStr(attr->stream, ops.c_str()) != HPDF_OK)
            error.code = error.code ? error.code : HPDF_FILE_IO_ERROR;
        check("text");
    }

    const GlyphDrawing& glyph(const FontFace* face, unsigned id)
    {
        auto key = std::make_pair(face, id);
        if (auto it = glyphs.find(key); it != glyphs.end())
            return it->second;
        return glyphs.emplace(key, draw_glyph(*face, id)).first->second;
    }

    // The page's font resources, made as libharu makes them.
    HPDF_Dict page_fonts()
    {
        auto* attr = static_cast<HPDF_PageAttr>(page->attr);
        if (!attr->fonts) {
            auto resources = static_cast<HPDF_Dict>(HPDF_Page_GetInheritableItem(page, "Resources", HPDF_OCLASS_DICT));
            HPDF_Dict fonts = resources ? HPDF_Dict_New(doc->mmgr) : nullptr;
            if (!fonts || HPDF_Dict_Add(resources, "Font", fonts) != HPDF_OK)
                throw Error("The bill PDF cannot be written (fonts): out of memory.");
            attr->fonts = fonts;
        }
        return attr->fonts;
    }

    GlyphFont& new_glyph_font()
    {
        GlyphFont f;
        f.name = "G" + std::to_string(glyph_fonts.size() + 1);
        f.font = HPDF_Dict_New(doc->mmgr);
        f.char_procs = HPDF_Dict_New(doc->mmgr);
        f.differences = HPDF_Array_New(doc->mmgr);
        f.xobjects = HPDF_Dict_New(doc->mmgr);
        HPDF_Dict encoding = HPDF_Dict_New(doc->mmgr);
        HPDF_Dict resources = HPDF_Dict_New(doc->mmgr);
        HPDF_Array matrix = HPDF_Array_New(doc->mmgr);
        if (!f.font || !f.char_procs || !f.differences || !f.xobjects || !encoding || !resources || !matrix)
            throw Error("The bill PDF cannot be written (fonts): out of memory.");
        HPDF_Xref_Add(doc->xref, f.font);
        HPDF_Dict_AddName(f.font, "Type", "Font");
        HPDF_Dict_AddName(f.font, "Subtype", "Type3");
        for (double v : {0.001, 0.0, 0.0, 0.001, 0.0, 0.0})
            HPDF_Array_AddReal(matrix, static_cast<HPDF_REAL>(v));
        HPDF_Dict_Add(f.font, "FontMatrix", matrix);
        HPDF_Dict_Add(f.font, "CharProcs", f.char_procs);
        HPDF_Dict_AddName(encoding, "Type", "Encoding");
        HPDF_Array_AddNumber(f.differences, 0);
        HPDF_Dict_Add(encoding, "Differences", f.differences);
        HPDF_Dict_Add(f.font, "Encoding", encoding);
        HPDF_Dict_Add(resources, "XObject", f.xobjects);
        HPDF_Dict_Add(f.font, "Resources", resources);
        HPDF_Dict_Add(page_fonts(), f.name.c_str(), f.font);
        check("fonts");
        glyph_fonts.push_back(std::move(f));
        return glyph_fonts.back();
    }

    // The font and code that draw the cluster, making its glyph procedure
    // the first time it is met.
    std::pair<std::size_t, int> code_for(const ShapedCluster& cl)
    {
        std::string key = std::to_string(reinterpret_cast<std::uintptr_t>(cl.face)) + "|" + cl.text;
        for (const GlyphPlacement& g : cl.glyphs)
            key += "|" + std::to_string(g.glyph) + "," + pdf_number(g.x) + "," + pdf_number(g.y);
        if (auto it = cluster_codes.find(key); it != cluster_codes.end())
            return it->second;

        if (glyph_fonts.empty() || glyph_fonts.back().widths.size() == 256)
            new_glyph_font();
        GlyphFont& f = glyph_fonts.back();
        const int code = static_cast<int>(f.widths.size());

        std::string proc;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool first = true;
        for (const GlyphPlacement& g : cl.glyphs) {
            const GlyphDrawing& d = glyph(cl.face, g.glyph);
            if (d.path.empty() && !d.is_bitmap())
                continue;
            if (d.is_bitmap()) {
                std::string image = "I" + std::to_string(++f.images);
                HPDF_Dict_Add(f.xobjects, image.c_str(), bitmap_image(d));
                proc += "q " + pdf_number(d.picture_width) + " 0 0 " + pdf_number(d.picture_height) + " " +
                        pdf_number(g.x + d.left) + " " + pdf_number(g.y + d.bottom) + " cm /" + image + " Do Q\n";
            } else {
                proc += "q 1 0 0 1 " + pdf_number(g.x) + " " + pdf_number(g.y) + " cm " + d.path + "Q\n";
            }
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
        HPDF_Dict stream = HPDF_DictStream_New(doc->mmgr, doc->xref);
        if (!stream)
            throw Error("The bill PDF cannot be written (glyphs): out of memory.");
        stream->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
        HPDF_Stream_WriteStr(stream->stream, (head + proc).c_str());
        const std::string name = "c" + std::to_string(code);
        HPDF_Dict_Add(f.char_procs, name.c_str(), stream);
        HPDF_Array_AddName(f.differences, name.c_str());
        check("glyphs");

        if (!first) {
            const bool empty = f.x0 == f.x1 && f.y0 == f.y1;
            f.x0 = empty ? x0 : std::min(f.x0, x0);
            f.y0 = empty ? y0 : std::min(f.y0, y0);
            f.x1 = empty ? x1 : std::max(f.x1, x1);
            f.y1 = empty ? y1 : std::max(f.y1, y1);
        }
        f.widths.push_back(cl.advance);
        f.texts.push_back(cl.text);
        auto result = std::make_pair(glyph_fonts.size() - 1, code);
        cluster_codes.emplace(key, result);
        return result;
    }

    HPDF_Image bitmap_image(const GlyphDrawing& d)
    {
        const auto w = static_cast<HPDF_UINT>(d.width);
        const auto h = static_cast<HPDF_UINT>(d.height);
        HPDF_Image image = HPDF_LoadRawImageFromMem(doc, d.rgb.data(), w, h, HPDF_CS_DEVICE_RGB, 8);
        HPDF_Image mask = HPDF_LoadRawImageFromMem(doc, d.alpha.data(), w, h, HPDF_CS_DEVICE_GRAY, 8);
        check("emoji");
        image->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
        mask->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
        HPDF_Image_AddSMask(image, mask);
        check("emoji");
        return image;
    }

    void finish_glyph_fonts()
    {
        for (GlyphFont& f : glyph_fonts) {
            HPDF_Dict_AddNumber(f.font, "FirstChar", 0);
            HPDF_Dict_AddNumber(f.font, "LastChar", static_cast<HPDF_INT32>(f.widths.size()) - 1);
            HPDF_Array widths = HPDF_Array_New(doc->mmgr);
            HPDF_Array bbox = HPDF_Array_New(doc->mmgr);
            HPDF_Dict cmap = HPDF_DictStream_New(doc->mmgr, doc->xref);
            if (!widths || !bbox || !cmap)
                throw Error("The bill PDF cannot be written (fonts): out of memory.");
            for (double w : f.widths)
                HPDF_Array_AddReal(widths, static_cast<HPDF_REAL>(w));
            HPDF_Dict_Add(f.font, "Widths", widths);
            for (double v : {f.x0, f.y0, f.x1, f.y1})
                HPDF_Array_AddReal(bbox, static_cast<HPDF_REAL>(v));
            HPDF_Dict_Add(f.font, "FontBBox", bbox);
            cmap->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
            HPDF_Stream_WriteStr(cmap->stream, to_unicode_cmap(f.texts).c_str());
            HPDF_Dict_Add(f.font, "ToUnicode", cmap);
            check("fonts");
        }
    }

    // JPEG data goes into the PDF as it is. Everything else, PNG included, is
    // decoded by MuPDF: libharu's PNG reader aborts the process on a damaged file.
    // `data` has passed MuPDF's header check: libharu only looks for the frame header.
    bool load_jpeg(const std::string& data, HPDF_Image& image)
    {
        if (data.rfind("\xFF\xD8\xFF", 0) != 0)
            return false;
        image = HPDF_LoadJpegImageFromMem(doc, reinterpret_cast<const HPDF_BYTE*>(data.data()),
                                          static_cast<HPDF_UINT>(data.size()));
        if (error.code == 0 && image)
            return true;
        error = {};
        HPDF_ResetError(doc);
        image = nullptr;
        return false;
    }
};

PdfWriter::PdfWriter(double width_pt, double height_pt) : impl_(std::make_unique<Impl>())
{
    impl_->doc = HPDF_New(record_error, &impl_->error);
    if (!impl_->doc)
        throw Error("The bill PDF cannot be started: out of memory.");
    HPDF_SetCompressionMode(impl_->doc, HPDF_COMP_TEXT | HPDF_COMP_METADATA);
    impl_->page = HPDF_AddPage(impl_->doc);
    impl_->check("page");
    HPDF_Page_SetWidth(impl_->page, static_cast<HPDF_REAL>(width_pt));
    HPDF_Page_SetHeight(impl_->page, static_cast<HPDF_REAL>(height_pt));
    impl_->check("page size");
}

PdfWriter::~PdfWriter() = default;

void PdfWriter::set_fill_rgb(double r, double g, double b)
{
    HPDF_Page_SetRGBFill(impl_->page, static_cast<HPDF_REAL>(r), static_cast<HPDF_REAL>(g), static_cast<HPDF_REAL>(b));
    impl_->check("colour");
}

void PdfWriter::draw_line(double x1, double y1, double x2, double y2, double width)
{
    HPDF_Page page = impl_->page;
    stroke_like_fill(page, width);
    HPDF_Page_MoveTo(page, static_cast<HPDF_REAL>(x1), static_cast<HPDF_REAL>(y1));
    HPDF_Page_LineTo(page, static_cast<HPDF_REAL>(x2), static_cast<HPDF_REAL>(y2));
    HPDF_Page_Stroke(page);
    impl_->check("line");
}

void PdfWriter::draw_rect(double x, double y, double w, double h, double width)
{
    HPDF_Page page = impl_->page;
    stroke_like_fill(page, width);
    HPDF_Page_Rectangle(page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y), static_cast<HPDF_REAL>(w),
                        static_cast<HPDF_REAL>(h));
    HPDF_Page_Stroke(page);
    impl_->check("rectangle");
}

void PdfWriter::draw_image(const std::string& path, double x, double y, double w, double h)
{
    // Read once, bounded, and its size checked before anything decodes it.
    draw_image_data(read_background_image(path), path, x, y, w, h);
}

void PdfWriter::draw_image_data(const std::string& data, const std::string& path, double x, double y, double w,
                                double h)
{
    HPDF_Image image = nullptr;
    if (!impl_->load_jpeg(data, image)) {
        RgbImage rgb;
        try {
            rgb = decode_image(data);
        } catch (const Error&) {
            throw Error("The background image " + path + " cannot be read as an image.");
        }
        image = HPDF_LoadRawImageFromMem(impl_->doc, rgb.pixels.data(), static_cast<HPDF_UINT>(rgb.width),
                                         static_cast<HPDF_UINT>(rgb.height), HPDF_CS_DEVICE_RGB, 8);
        impl_->check("background image");
    }
    HPDF_Page_DrawImage(impl_->page, image, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y),
                        static_cast<HPDF_REAL>(w), static_cast<HPDF_REAL>(h));
    impl_->check("background image");
}

TextMeasure PdfWriter::measure_text(std::string_view utf8, bool bold, double size)
{
    if (auto cp1252 = to_windows_1252(utf8)) {
        HPDF_Font font = impl_->standard_font(bold);
        HPDF_TextWidth w = HPDF_Font_TextWidth(font, reinterpret_cast<const HPDF_BYTE*>(cp1252->data()),
                                               static_cast<HPDF_UINT>(cp1252->size()));
        impl_->check("text width");
        return {w.width * size / 1000.0, {}};
    }
    const ShapedLine& line = impl_->shape(utf8, bold);
    return {line.advance * size / 1000.0, line.missing};
}

void PdfWriter::draw_text(std::string_view utf8, double x, double y, bool bold, double size)
{
    HPDF_Page page = impl_->page;
    if (auto cp1252 = to_windows_1252(utf8)) {
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, impl_->standard_font(bold), static_cast<HPDF_REAL>(size));
        HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y), cp1252->c_str());
        HPDF_Page_EndText(page);
        impl_->check("text");
        return;
    }
    const ShapedLine& line = impl_->shape(utf8, bold);
    if (line.clusters.empty())
        return;
    // Clusters go out in logical order, each at its own place, so that the
    // text read back from the page is the text as typed.
    std::string ops = "BT\n";
    std::size_t current_font = SIZE_MAX;
    auto show = [&](const ShapedCluster& cl, double at) {
        auto [font, code] = impl_->code_for(cl);
        if (font != current_font) {
            ops += "/" + impl_->glyph_fonts[font].name + " " + pdf_number(size) + " Tf\n";
            current_font = font;
        }
        char hex[8];
        std::snprintf(hex, sizeof hex, "<%02X>", code);
        ops += "1 0 0 1 " + pdf_number(at) + " " + pdf_number(y) + " Tm " + hex + " Tj\n";
    };
    for (const ShapedCluster& cl : line.clusters) {
        // One character per code: readers that take a code for several
        // characters do not all decode surrogate pairs among them. The
        // glyphs go with the first character; the others follow as empty
        // glyphs at the same place.
        const double at = x + cl.x * size / 1000.0;
        ShapedCluster part = cl;
        std::size_t i = 0;
        for (std::size_t start = 0; start < cl.text.size(); ++i) {
            std::size_t end = start + 1;
            while (end < cl.text.size() && (static_cast<unsigned char>(cl.text[end]) & 0xC0) == 0x80)
                ++end;
            part.text = cl.text.substr(start, end - start);
            start = end;
            if (i == 1) {
                part.glyphs.clear();
                part.advance = 0.0;
            }
            show(part, at);
        }
    }
    ops += "ET\n";
    impl_->write_content(ops);
}

std::string PdfWriter::data()
{
    impl_->finish_glyph_fonts();
    HPDF_SaveToStream(impl_->doc);
    impl_->check("file");
    std::string bytes(HPDF_GetStreamSize(impl_->doc), '\0');
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(bytes.size());
    HPDF_ResetStream(impl_->doc);
    HPDF_ReadFromStream(impl_->doc, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size);
    impl_->check("file");
    bytes.resize(size);
    return bytes;
}

void PdfWriter::save(const std::string& path)
{
    const std::string bytes = data();
    // Written into the file as it stands, without truncating it: truncating a
    // file and writing it again makes ext4 flush it to disk on close.
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f)
        throw Error("The bill PDF cannot be written: the file " + path + " cannot be opened.");
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed)
        throw Error("The bill PDF cannot be written to " + path + ".");
}

}  // namespace bank_draft
