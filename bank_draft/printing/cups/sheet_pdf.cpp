/*
 * Builds a one-page PDF in memory with libharu. The constructor makes the document and its page,
 * drawing places pictures on it, and the bytes are read back from libharu's own stream. Errors
 * reach a callback that stores them in the shared Impl, and a check after the library calls turns
 * a stored error into an exception.
 */
#include "printing/cups/sheet_pdf.h"

#include "errors.h"
#include "translations.h"

#include <hpdf.h>

#include <algorithm>
#include <vector>

namespace bank_draft {

struct SheetPdf::Impl {
    HPDF_Doc doc = nullptr;
    HPDF_Page page = nullptr;
    double height_pt = 0;
    // Once set it is never cleared, so every later check throws as well.
    HPDF_STATUS error = HPDF_OK;

    void check() const
    {
        if (error != HPDF_OK)
            throw Error(t("print_sheet_unwritable", {{"code", std::to_string(error)}}));
    }
};

SheetPdf::SheetPdf(double width_pt, double height_pt) : impl_(std::make_unique<Impl>())
{
    // The callback records the code and returns, since an exception must not pass through
    // libharu's C code. It is handed the Impl's address, which stays the same as long as this
    // object lives.
    impl_->doc = HPDF_New(
        [](HPDF_STATUS code, HPDF_STATUS, void* data) {
            auto* impl = static_cast<Impl*>(data);
            // The first error is kept, as later ones may just follow from it.
            if (impl->error == HPDF_OK)
                impl->error = code;
        },
        impl_.get());
    if (!impl_->doc)
        throw Error(t("print_sheet_no_memory"));
    HPDF_SetCompressionMode(impl_->doc, HPDF_COMP_ALL);
    impl_->page = HPDF_AddPage(impl_->doc);
    HPDF_Page_SetWidth(impl_->page, static_cast<HPDF_REAL>(width_pt));
    HPDF_Page_SetHeight(impl_->page, static_cast<HPDF_REAL>(height_pt));
    impl_->height_pt = height_pt;
    impl_->check();
}

SheetPdf::~SheetPdf() { HPDF_Free(impl_->doc); }

// The y position is turned over: on a sheet 326 points high, a picture 100 high at y = 10 has its
// lower edge at 326 - 10 - 100 = 216.
void SheetPdf::draw_image(const RgbImage& image, double x, double y, double width, double height)
{
    const std::size_t w = static_cast<std::size_t>(image.width);
    const std::size_t h = static_cast<std::size_t>(image.height);
    const auto* pixels = image.pixels.data();
    // libharu takes packed rows: a padded image is packed first.
    std::vector<unsigned char> packed;
    if (static_cast<std::size_t>(image.stride) != 3 * w) {
        packed.resize(3 * w * h);
        for (std::size_t row = 0; row < h; ++row)
            std::copy_n(image.row(static_cast<int>(row)), 3 * w, packed.data() + row * 3 * w);
        pixels = packed.data();
    }
    HPDF_Image picture = HPDF_LoadRawImageFromMem(impl_->doc, pixels, static_cast<HPDF_UINT>(w),
                                                  static_cast<HPDF_UINT>(h), HPDF_CS_DEVICE_RGB, 8);
    // Stops here on a failed load, before the picture is used for drawing.
    impl_->check();
    // PDF measures from the bottom edge up.
    HPDF_Page_DrawImage(impl_->page, picture, static_cast<HPDF_REAL>(x),
                        static_cast<HPDF_REAL>(impl_->height_pt - y - height), static_cast<HPDF_REAL>(width),
                        static_cast<HPDF_REAL>(height));
    impl_->check();
}

std::string SheetPdf::bytes()
{
    HPDF_SaveToStream(impl_->doc);
    impl_->check();
    std::string out(HPDF_GetStreamSize(impl_->doc), '\0');
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(out.size());
    // Reading starts at the stream's current position, so it is first put back to the start.
    HPDF_ResetStream(impl_->doc);
    HPDF_ReadFromStream(impl_->doc, reinterpret_cast<HPDF_BYTE*>(out.data()), &size);
    impl_->check();
    // The read call has set size to the number of bytes it delivered.
    out.resize(size);
    return out;
}

}  // namespace bank_draft
