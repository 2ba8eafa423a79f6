#include "lanczos_scaler.h"

#include "errors.h"
#include "translations.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <memory>
#include <vector>

namespace bank_draft {

namespace {

struct SwsDrop {
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};

}  // namespace

RgbImage scale_lanczos(const RgbImage& src, int width, int height)
{
    if (src.width <= 0 || src.height <= 0 || width <= 0 || height <= 0)
        throw Error(t("err_preview_no_size"));
    // RGB to RGB keeps every channel at full resolution in swscale (no chroma
    // subsampling on the way), so the thin blue text keeps its colour.
    std::unique_ptr<SwsContext, SwsDrop> sws(sws_getContext(src.width, src.height, AV_PIX_FMT_RGB24, width, height,
                                                            AV_PIX_FMT_RGB24, SWS_LANCZOS, nullptr, nullptr, nullptr));
    if (!sws)
        throw Error(t("err_preview_scale"));
    // swscale's vector loads read up to 16 bytes past the last source row.
    const std::size_t src_size = static_cast<std::size_t>(src.stride) * src.height;
    const unsigned char* src_pixels = src.pixels.data();
    std::vector<unsigned char> padded;
    if (src.pixels.capacity() < src_size + RgbImage::SLACK) {
        padded.reserve(src_size + RgbImage::SLACK);
        padded.assign(src.pixels.begin(), src.pixels.begin() + static_cast<std::ptrdiff_t>(src_size));
        padded.resize(src_size + RgbImage::SLACK);
        src_pixels = padded.data();
    }

    RgbImage out;
    out.width = width;
    out.height = height;
    out.stride = width * 3;
    // Room past the last row for swscale's vector writes.
    out.pixels.resize(static_cast<std::size_t>(out.stride) * height + RgbImage::SLACK);
    const uint8_t* src_planes[4] = {src_pixels, nullptr, nullptr, nullptr};
    const int src_strides[4] = {src.stride, 0, 0, 0};
    uint8_t* dst_planes[4] = {out.pixels.data(), nullptr, nullptr, nullptr};
    const int dst_strides[4] = {out.stride, 0, 0, 0};
    if (sws_scale(sws.get(), src_planes, src_strides, 0, src.height, dst_planes, dst_strides) != height)
        throw Error(t("err_preview_scale"));
    out.pixels.resize(static_cast<std::size_t>(out.stride) * height);
    return out;
}

}  // namespace bank_draft
