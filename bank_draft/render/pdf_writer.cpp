#include "pdf_writer.h"

#include "app_paths.h"
#include "errors.h"
#include "raster.h"

#include <hpdf.h>
#include <unicode/ubidi.h>
#include <unicode/ucnv.h>
#include <unicode/ushape.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace bank_draft {

namespace {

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

std::u16string to_utf16(std::string_view utf8)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t len = 0;
    // Invalid bytes become U+FFFD, which no windows-1252 byte holds, so they
    // reach the page visibly through the Unicode face.
    u_strFromUTF8WithSub(nullptr, 0, &len, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    std::u16string out(static_cast<std::size_t>(len), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), len + 1, &len, utf8.data(),
                         static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return {};
    return out;
}

std::string to_utf8(const std::u16string& s)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t len = 0;
    u_strToUTF8(nullptr, 0, &len, reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size()), &status);
    std::string out(static_cast<std::size_t>(len), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), len + 1, &len, reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size()),
                &status);
    return out;
}

// libharu draws glyphs left to right one by one: right-to-left scripts need
// their joined letter forms and the visual order computed beforehand.
std::u16string visual_order(const std::u16string& logical)
{
    if (logical.empty())
        return logical;
    const auto* src = reinterpret_cast<const UChar*>(logical.data());
    const auto len = static_cast<int32_t>(logical.size());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBiDi, decltype(&ubidi_close)> bidi(ubidi_openSized(len, 0, &status), &ubidi_close);
    if (U_FAILURE(status))
        return logical;
    ubidi_setPara(bidi.get(), src, len, UBIDI_DEFAULT_LTR, nullptr, &status);
    if (U_FAILURE(status) || ubidi_getDirection(bidi.get()) == UBIDI_LTR)
        return logical;

    std::u16string shaped(logical.size() * 2 + 1, u'\0');
    int32_t shaped_len = u_shapeArabic(src, len, reinterpret_cast<UChar*>(shaped.data()),
                                       static_cast<int32_t>(shaped.size()),
                                       U_SHAPE_LETTERS_SHAPE | U_SHAPE_TEXT_DIRECTION_LOGICAL, &status);
    if (U_FAILURE(status))
        return logical;
    shaped.resize(static_cast<std::size_t>(shaped_len));

    status = U_ZERO_ERROR;
    ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(shaped.data()), shaped_len, UBIDI_DEFAULT_LTR, nullptr,
                  &status);
    std::u16string visual(shaped.size() * 2 + 1, u'\0');
    int32_t visual_len = ubidi_writeReordered(bidi.get(), reinterpret_cast<UChar*>(visual.data()),
                                              static_cast<int32_t>(visual.size()), UBIDI_DO_MIRRORING, &status);
    if (U_FAILURE(status))
        return logical;
    visual.resize(static_cast<std::size_t>(visual_len));
    return visual;
}

std::string one_line(std::string_view utf8)
{
    std::string s(utf8);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return s;
}

std::string unicode_font_path(bool bold)
{
    const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    const std::string candidates[] = {
        path_in(APP_DIR, file),
        std::string("/usr/share/fonts/truetype/dejavu/") + file,
        std::string("/usr/local/share/fonts/") + file,
    };
    std::error_code ec;
    for (const auto& c : candidates)
        if (std::filesystem::is_regular_file(c, ec))
            return c;
    return {};
}

bool starts_with_bytes(const std::string& path, std::string_view magic)
{
    std::ifstream in(fs_path(path), std::ios::binary);
    std::string head(magic.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    return in.gcount() == static_cast<std::streamsize>(magic.size()) && head == magic;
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
    HPDF_Font unicode = nullptr;
    HPDF_Font unicode_bold = nullptr;
    bool utf_encodings = false;
    bool used_unicode = false;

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

    HPDF_Font unicode_font(bool bold)
    {
        HPDF_Font& f = bold ? unicode_bold : unicode;
        if (f)
            return f;
        std::string path = unicode_font_path(bold);
        if (path.empty())
            throw Error("The bill holds characters outside the standard PDF fonts, and the font DejaVu Sans that "
                        "draws them is not installed.");
        if (!utf_encodings) {
            HPDF_UseUTFEncodings(doc);
            check("font encoding");
            utf_encodings = true;
        }
        const char* name = HPDF_LoadTTFontFromFile(doc, path.c_str(), HPDF_TRUE);
        check("font file");
        f = HPDF_GetFont(doc, name, "UTF-8");
        check("font");
        return f;
    }

    // JPEG data goes into the PDF as it is. Everything else, PNG included, is
    // decoded by MuPDF: libharu's PNG reader aborts the process on a damaged file.
    bool load_jpeg(const std::string& path, HPDF_Image& image)
    {
        if (!starts_with_bytes(path, "\xFF\xD8\xFF"))
            return false;
        // libharu only looks for the frame header; MuPDF checks the rest of it.
        probe_image_file(path);
        image = HPDF_LoadJpegImageFromFile(doc, path.c_str());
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

void PdfWriter::draw_image(const std::string& path, double x, double y, double w, double h)
{
    HPDF_Image image = nullptr;
    bool jpeg = false;
    try {
        jpeg = impl_->load_jpeg(path, image);
    } catch (const Error&) {
        throw Error("The background image " + path + " cannot be read as an image.");
    }
    if (!jpeg) {
        RgbImage rgb;
        try {
            rgb = decode_image_file(path);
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

void PdfWriter::draw_text(std::string_view utf8, double x, double y, bool bold, double size)
{
    std::string bytes;
    HPDF_Font font = nullptr;
    if (auto cp1252 = to_windows_1252(utf8)) {
        bytes = std::move(*cp1252);
        font = impl_->standard_font(bold);
    } else {
        bytes = to_utf8(visual_order(to_utf16(one_line(utf8))));
        font = impl_->unicode_font(bold);
        impl_->used_unicode = true;
    }
    HPDF_Page page = impl_->page;
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, font, static_cast<HPDF_REAL>(size));
    HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y), bytes.c_str());
    HPDF_Page_EndText(page);
    impl_->check("text");
}

void PdfWriter::save(const std::string& path)
{
    HPDF_SaveToStream(impl_->doc);
    impl_->check("file");
    std::vector<HPDF_BYTE> bytes(HPDF_GetStreamSize(impl_->doc));
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(bytes.size());
    HPDF_ResetStream(impl_->doc);
    HPDF_ReadFromStream(impl_->doc, bytes.data(), &size);
    impl_->check("file");
    // Written into the file as it stands, without truncating it: truncating a
    // file and writing it again makes ext4 flush it to disk on close.
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f)
        throw Error("The bill PDF cannot be written: the file " + path + " cannot be opened.");
    const bool written = std::fwrite(bytes.data(), 1, size, f) == size;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed)
        throw Error("The bill PDF cannot be written to " + path + ".");
}

bool PdfWriter::used_unicode_font() const { return impl_->used_unicode; }

}  // namespace bank_draft
