/*
 * Builds a one-page PDF in libharu and hands it out as bytes or writes it to a file. Shapes,
 * images and standard-font text go through libharu calls; text that windows-1252 cannot hold is
 * shaped, and its text operators are written into the page as a string. `measure_text` and
 * `draw_text` choose the route with the same conversion test, so a measured width matches what is
 * drawn. Failures collect in the `error` that `Impl` holds and surface when `check` runs after a
 * call or group of calls. Drawing must come before `data` or `save`, which close the fonts and
 * serialise the document.
 */
#include "pdf_writer.h"

#include "errors.h"
#include "glyph_drawing.h"
#include "glyph_fonts.h"
#include "raster.h"
#include "text_shaper.h"
#include "translations.h"
#include "unicode_text.h"

#include <hpdf.h>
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
    // PDF keeps separate colours for filling and stroking, so the fill colour is copied over
    // before each line or outline. This has to happen before a path is begun: colour and width
    // cannot be set while one is under construction.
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
    // Only the first failure is kept, because later calls on a failed document tend to report its
    // consequences. This also lets a caller make several libharu calls and check once at the end.
    if (e->code == 0) {
        e->code = code;
        e->detail = detail;
    }
}

// Gives known libharu codes a readable reason; any other code is shown in hexadecimal with its
// detail number, so 4147 would appear as 0x1033.
std::string describe(const HpdfError& e)
{
    switch (e.code) {
    case HPDF_FILE_OPEN_ERROR:
        return t("err_pdf_reason_open");
    case HPDF_FILE_IO_ERROR:
        return t("err_pdf_reason_io");
    case HPDF_FAILD_TO_ALLOC_MEM:
        return t("err_pdf_reason_memory");
    default:
        break;
    }
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(e.code));
    return t("err_pdf_reason_code", {{"code", std::string(code)}, {"detail", std::to_string(e.detail)}});
}

}  // namespace

// An empty text converts to an empty string, not to nothing, so callers must test the optional
// itself and not its contents.
std::optional<std::string> to_windows_1252(std::string_view utf8)
{
    std::u16string u16 = to_utf16(one_line(utf8));
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open("windows-1252", &status);
    if (U_FAILURE(status))
        return std::nullopt;
    // Without the stop callback ICU would put a substitute character in place of one it cannot
    // convert and report success, and the text would never reach the shaped fonts. The failing
    // status is passed on through the following calls, so one check after closing the converter
    // covers both steps.
    ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // One byte per UTF-16 unit is enough for a single-byte code page; the extra one leaves room
    // for the terminator, which the resize below cuts off again.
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
    // libharu is given the address of this member, so an Impl must stay where it was allocated for
    // as long as the document lives.
    HpdfError error;
    HPDF_Doc doc = nullptr;
    HPDF_Page page = nullptr;
    HPDF_Font helvetica = nullptr;
    HPDF_Font helvetica_bold = nullptr;
    std::unique_ptr<TextShaper> shaper;
    // Shaped lines by text and boldness. Size is not part of the key because advances and
    // positions are kept in thousandths of the font size and scaled by the caller.
    std::map<std::pair<std::string, bool>, ShapedLine> shaped;
    std::unique_ptr<GlyphFonts> glyph_fonts;  // made with the page

    // The body runs before the members are destroyed, so `error` still exists if libharu reports
    // something while freeing the document.
    ~Impl()
    {
        if (doc)
            HPDF_Free(doc);
    }

    // Turns a recorded failure into an Error. Both the record and libharu's own error state are
    // cleared before throwing, else the next check would report the same failure again.
    void check()
    {
        if (error.code == 0)
            return;
        std::string reason = describe(error);
        error = {};
        HPDF_ResetError(doc);
        throw Error(t("err_pdf_write", {{"reason", reason}}));
    }

    // Fetches each Helvetica face at its first use and keeps the handle. WinAnsiEncoding matches
    // the bytes that `to_windows_1252` produces.
    HPDF_Font standard_font(bool bold)
    {
        HPDF_Font& f = bold ? helvetica_bold : helvetica;
        if (!f) {
            f = HPDF_GetFont(doc, bold ? "Helvetica-Bold" : "Helvetica", "WinAnsiEncoding");
            check();
        }
        return f;
    }

    // Measuring and then drawing the same text shapes it once. The reference returned stays valid
    // as more lines are added, since map insertions do not move existing entries. The shaper
    // itself is created only when a text first needs it.
    const ShapedLine& shape(std::string_view utf8, bool bold)
    {
        auto key = std::make_pair(std::string(utf8), bold);
        if (auto it = shaped.find(key); it != shaped.end())
            return it->second;
        if (!shaper)
            shaper = std::make_unique<TextShaper>();
        return shaped.emplace(key, shaper->shape(utf8, bold)).first->second;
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
        // A JPEG that libharu refuses is not a failure yet: the errors are wiped so that the
        // caller can go on to decode the same bytes into raw pixels.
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
        throw Error(t("err_pdf_write", {{"reason", t("err_pdf_reason_memory")}}));
    // Set before the page is added, because a page takes on its content compression when it is
    // created.
    HPDF_SetCompressionMode(impl_->doc, HPDF_COMP_TEXT | HPDF_COMP_METADATA);
    impl_->page = HPDF_AddPage(impl_->doc);
    impl_->check();
    HPDF_Page_SetWidth(impl_->page, static_cast<HPDF_REAL>(width_pt));
    HPDF_Page_SetHeight(impl_->page, static_cast<HPDF_REAL>(height_pt));
    impl_->check();
    // The callback captures the Impl pointer rather than `this`, which keeps it tied to the heap
    // object that owns both the document and the fonts.
    impl_->glyph_fonts = std::make_unique<GlyphFonts>(impl_->doc, impl_->page, [impl = impl_.get()] { impl->check(); });
}

PdfWriter::~PdfWriter() = default;

void PdfWriter::set_fill_rgb(double r, double g, double b)
{
    HPDF_Page_SetRGBFill(impl_->page, static_cast<HPDF_REAL>(r), static_cast<HPDF_REAL>(g), static_cast<HPDF_REAL>(b));
    impl_->check();
}

void PdfWriter::draw_line(double x1, double y1, double x2, double y2, double width)
{
    HPDF_Page page = impl_->page;
    stroke_like_fill(page, width);
    HPDF_Page_MoveTo(page, static_cast<HPDF_REAL>(x1), static_cast<HPDF_REAL>(y1));
    HPDF_Page_LineTo(page, static_cast<HPDF_REAL>(x2), static_cast<HPDF_REAL>(y2));
    HPDF_Page_Stroke(page);
    // One check covers the whole path, since the first failure of the calls above is the one
    // recorded.
    impl_->check();
}

void PdfWriter::draw_rect(double x, double y, double w, double h, double width)
{
    HPDF_Page page = impl_->page;
    stroke_like_fill(page, width);
    HPDF_Page_Rectangle(page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y), static_cast<HPDF_REAL>(w),
                        static_cast<HPDF_REAL>(h));
    HPDF_Page_Stroke(page);
    impl_->check();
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
            throw Error(t("err_background_unreadable", {{"path", path}}));
        }
        // libharu takes raw rows without padding, three bytes to a pixel and 8 bits to a
        // component. `decode_image` returns exactly that: its stride is three times the width.
        image = HPDF_LoadRawImageFromMem(impl_->doc, rgb.pixels.data(), static_cast<HPDF_UINT>(rgb.width),
                                         static_cast<HPDF_UINT>(rgb.height), HPDF_CS_DEVICE_RGB, 8);
        impl_->check();
    }
    HPDF_Page_DrawImage(impl_->page, image, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y),
                        static_cast<HPDF_REAL>(w), static_cast<HPDF_REAL>(h));
    impl_->check();
}

TextMeasure PdfWriter::measure_text(std::string_view utf8, bool bold, double size)
{
    if (auto cp1252 = to_windows_1252(utf8)) {
        HPDF_Font font = impl_->standard_font(bold);
        HPDF_TextWidth w = HPDF_Font_TextWidth(font, reinterpret_cast<const HPDF_BYTE*>(cp1252->data()),
                                               static_cast<HPDF_UINT>(cp1252->size()));
        impl_->check();
        // Font widths are in thousandths of the text size: 5000 units at size 12 give 60 points.
        // Nothing can be missing here, as every character was found in windows-1252.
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
        impl_->check();
        return;
    }
    const ShapedLine& line = impl_->shape(utf8, bold);
    // With no clusters there is nothing to show, and no empty text object is written.
    if (line.clusters.empty())
        return;
    // Clusters go out in logical order, each at its own place, so that the
    // text read back from the page is the text as typed.
    std::string ops = "BT\n";
    // Matches no real font index, so the first cluster always selects its font; later ones do so
    // only when the font changes.
    std::size_t current_font = SIZE_MAX;
    auto show = [&](const ShapedCluster& cl, double at) {
        auto [font, code] = impl_->glyph_fonts->code_for(cl);
        if (font != current_font) {
            ops += "/" + impl_->glyph_fonts->font_name(font) + " " + pdf_number(size) + " Tf\n";
            current_font = font;
        }
        char hex[8];
        std::snprintf(hex, sizeof hex, "<%02X>", code);
        // The matrix sets an absolute position for each code, so a glyph's own width never shifts
        // the next one. With x = 100, a cluster at 1500 and size 10 is placed at 115.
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
            // Bytes of the form 10xxxxxx continue a UTF-8 character, so each part ends before the
            // next lead byte: "é", stored as C3 A9, stays one part of two bytes.
            while (end < cl.text.size() && (static_cast<unsigned char>(cl.text[end]) & 0xC0) == 0x80)
                ++end;
            part.text = cl.text.substr(start, end - start);
            start = end;
            // Clearing once is enough: `part` is reused for the whole cluster, so the third and
            // later characters remain without glyphs or advance.
            if (i == 1) {
                part.glyphs.clear();
                part.advance = 0.0;
            }
            show(part, at);
        }
    }
    ops += "ET\n";
    impl_->glyph_fonts->write_content(ops);
}

std::string PdfWriter::data()
{
    // The glyph fonts are completed before serialising, since the saved stream has to contain
    // them.
    impl_->glyph_fonts->finish();
    HPDF_SaveToStream(impl_->doc);
    impl_->check();
    std::string bytes(HPDF_GetStreamSize(impl_->doc), '\0');
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(bytes.size());
    // Saving leaves the document in an in-memory stream, which is rewound before it is read. The
    // read reports how many bytes it delivered in `size`, and the string is cut to that.
    HPDF_ResetStream(impl_->doc);
    HPDF_ReadFromStream(impl_->doc, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size);
    impl_->check();
    bytes.resize(size);
    return bytes;
}

void PdfWriter::save(const std::string& path)
{
    // The document is complete in memory before the file is opened, so a libharu failure leaves
    // the file untouched. The file must already exist, because the mode used below does not create
    // one.
    const std::string bytes = data();
    // Written into the file as it stands, without truncating it: truncating a
    // file and writing it again makes ext4 flush it to disk on close.
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f)
        throw Error(t("err_pdf_open", {{"path", path}}));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closed even after a short write. Its result counts too, because buffered bytes may only fail
    // to reach the disk at this point.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed)
        throw Error(t("err_pdf_save", {{"path", path}}));
}

}  // namespace bank_draft
