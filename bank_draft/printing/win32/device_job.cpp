#include "printing/win32/device_job.h"

#include <algorithm>
#include <cmath>

namespace bank_draft {

namespace {

constexpr double MM_PER_INCH = 25.4;

// Nearest integer, halves to the even neighbour (the default rounding mode).
int nearest(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

DibImage pack_dib(RgbImage image)
{
    const std::size_t w = static_cast<std::size_t>(image.width);
    const std::size_t h = static_cast<std::size_t>(image.height);
    const std::size_t stride = static_cast<std::size_t>(image.stride);
    const std::size_t aligned = (3 * w + 3) / 4 * 4;
    DibImage dib;
    dib.header.width = image.width;
    dib.header.height = -image.height;
    // Red and blue swap, and each row ends with zero bytes up to its aligned
    // length. Rows already that far apart are done where they lie: a page at
    // 600 dpi is some 34 MB.
    const bool in_place = stride == aligned;
    if (in_place)
        dib.bits = std::move(image.pixels);
    else
        dib.bits.assign(aligned * h, 0);
    for (std::size_t y = 0; y < h; ++y) {
        const unsigned char* src = (in_place ? dib.bits.data() : image.pixels.data()) + y * stride;
        std::uint8_t* dst = dib.bits.data() + y * aligned;
        for (std::size_t x = 0; x < 3 * w; x += 3) {
            const std::uint8_t r = src[x];
            dst[x + 1] = src[x + 1];
            dst[x] = src[x + 2];
            dst[x + 2] = r;
        }
        std::fill(dst + 3 * w, dst + aligned, 0);
    }
    dib.bits.resize(aligned * h);
    return dib;
}

DeviceRect device_rect(int dpi_x, int dpi_y, int physical_offset_x, int physical_offset_y, const ImagePlacement& at)
{
    // Each product divides by 25.4 first, then multiplies by the resolution.
    return {
        -physical_offset_x + nearest(at.x.mm() / MM_PER_INCH * dpi_x),
        -physical_offset_y + nearest(at.y.mm() / MM_PER_INCH * dpi_y),
        nearest(at.width.mm() / MM_PER_INCH * dpi_x),
        nearest(at.height.mm() / MM_PER_INCH * dpi_y),
    };
}

std::optional<Sheet> sheet_of(const DeviceContext& dc)
{
    const int dpi_x = dc.caps(LOGPIXELSX);
    const int dpi_y = dc.caps(LOGPIXELSY);
    const int horzres = dc.caps(HORZRES);
    const int vertres = dc.caps(VERTRES);
    if (dpi_x <= 0 || dpi_y <= 0 || horzres <= 0 || vertres <= 0)
        return std::nullopt;
    const int left = std::max(dc.caps(PHYSICALOFFSETX), 0);
    const int top = std::max(dc.caps(PHYSICALOFFSETY), 0);
    // A driver that does not tell the sheet's size gets margins alike on
    // both sides.
    int width = dc.caps(PHYSICALWIDTH);
    int height = dc.caps(PHYSICALHEIGHT);
    if (width < left + horzres)
        width = horzres + 2 * left;
    if (height < top + vertres)
        height = vertres + 2 * top;
    const auto x = [dpi_x](int px) { return Length::from_pixels(px, dpi_x); };
    const auto y = [dpi_y](int px) { return Length::from_pixels(px, dpi_y); };
    const Length l = x(left), t = y(top);
    // The printable size straight from its pixels, so that it is not rounded twice.
    return Sheet{x(width), y(height), l, t, l + x(horzres), t + y(vertres), dpi_x, dpi_y};
}

}  // namespace bank_draft
