/*
 * Builds a one-page PDF in memory with libharu: the constructor lays out the page in points,
 * bitmaps are drawn onto it, and the finished file is read back as a string. The library reports
 * failures to a callback, which leaves the code in the shared Impl; check() then turns it into an
 * Error after each group of calls.
 */
#include "printing/sheet_pdf.h"

#include "errors.h"

#include <hpdf.h>

#include <vector>

namespace bank_draft {

struct SheetPdf::Impl {
    HPDF_Doc doc = nullptr;
    HPDF_Page page = nullptr;
    double height_pt = 0;
    // The first failure's code; it is not cleared, so later checks throw as well.
    HPDF_STATUS error = HPDF_OK;

    void check() const
    {
        if (error != HPDF_OK)
            throw Error("The page for the printer cannot be written (PDF error " + std::to_string(error) + ").");
    }
};

SheetPdf::SheetPdf(double width_pt, double height_pt) : impl_(std::make_unique<Impl>())
{
    impl_->doc = HPDF_New(
        [](HPDF_STATUS code, HPDF_STATUS, void* data) {
            auto* impl = static_cast<Impl*>(data);
            if (impl->error == HPDF_OK)
                impl->error = code;
        },
        impl_.get());
    if (!impl_->doc)
        throw Error("The page for the printer cannot be written (out of memory).");
    HPDF_SetCompressionMode(impl_->doc, HPDF_COMP_ALL);
    impl_->page = HPDF_AddPage(impl_->doc);
    HPDF_Page_SetWidth(impl_->page, static_cast<HPDF_REAL>(width_pt));
    HPDF_Page_SetHeight(impl_->page, static_cast<HPDF_REAL>(height_pt));
    // draw_dib needs it to turn a distance from the top into PDF's: on a page 300 high, an image
    // 100 high at y 20 gets its lower edge at 180.
    impl_->height_pt = height_pt;
    impl_->check();
}

SheetPdf::~SheetPdf() { HPDF_Free(impl_->doc); }

void SheetPdf::draw_dib(const BitmapInfoHeader& header, const void* bits, double x, double y, double width,
                        double height)
{
    const std::size_t w = static_cast<std::size_t>(header.width);
    const std::size_t h = static_cast<std::size_t>(header.height < 0 ? -header.height : header.height);
    // Rows of 24-bit pixels are padded to a multiple of four bytes: 5 pixels take 15 bytes, so the
    // stride is 16.
    const std::size_t stride = (3 * w + 3) / 4 * 4;
    const auto* src = static_cast<const unsigned char*>(bits);
    std::vector<unsigned char> rgb(3 * w * h);
    for (std::size_t row = 0; row < h; ++row) {
        // A positive height means the rows come bottom first.
        const unsigned char* s = src + (header.height < 0 ? row : h - 1 - row) * stride;
        unsigned char* d = rgb.data() + row * 3 * w;
        for (std::size_t i = 0; i < w; ++i, s += 3, d += 3) {
            // The bitmap holds blue, green, red; the PDF wants red first.
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    HPDF_Image image = HPDF_LoadRawImageFromMem(impl_->doc, rgb.data(), static_cast<HPDF_UINT>(w),
                                                static_cast<HPDF_UINT>(h), HPDF_CS_DEVICE_RGB, 8);
    impl_->check();
    // PDF measures from the bottom edge up.
    HPDF_Page_DrawImage(impl_->page, image, static_cast<HPDF_REAL>(x),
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
    // Reading must start at the beginning of the saved stream.
    HPDF_ResetStream(impl_->doc);
    HPDF_ReadFromStream(impl_->doc, reinterpret_cast<HPDF_BYTE*>(out.data()), &size);
    impl_->check();
    out.resize(size);
    return out;
}

}  // namespace bank_draft
