#include "lanczos_scaler.h"

#include "errors.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <memory>

namespace bank_draft {

namespace {

struct SwsDrop {
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};

// Three separate 8-bit planes, as swscale's planar RGB format wants them.
struct Planes {
    int width;
    int height;
    std::vector<uint8_t> data;  // G, then B, then R
    explicit Planes(int w, int h) : width(w), height(h), data(static_cast<std::size_t>(w) * h * 3 + 64) {}
    uint8_t* plane(int i) { return data.data() + static_cast<std::size_t>(width) * height * i; }
};

}  // namespace

RgbImage scale_lanczos(const RgbImage& src, int width, int height)
{
    if (src.width <= 0 || src.height <= 0 || width <= 0 || height <= 0)
        throw Error("The preview image has no size.");
    // Planar RGB in and out keeps each channel at full resolution: packed RGB
    // would pass through a chroma-subsampled intermediate and blur the blue text.
    std::unique_ptr<SwsContext, SwsDrop> sws(sws_getContext(src.width, src.height, AV_PIX_FMT_GBRP, width, height,
                                                            AV_PIX_FMT_GBRP, SWS_LANCZOS, nullptr, nullptr, nullptr));
    if (!sws)
        throw Error("The preview image cannot be scaled.");

    Planes in(src.width, src.height);
    {
        uint8_t* g = in.plane(0);
        uint8_t* b = in.plane(1);
        uint8_t* r = in.plane(2);
        for (int y = 0; y < src.height; ++y) {
            const unsigned char* p = src.row(y);
            const std::size_t o = static_cast<std::size_t>(y) * src.width;
            for (int x = 0; x < src.width; ++x) {
                r[o + x] = p[3 * x];
                g[o + x] = p[3 * x + 1];
                b[o + x] = p[3 * x + 2];
            }
        }
    }
    Planes out_planes(width, height);
    const uint8_t* src_planes[4] = {in.plane(0), in.plane(1), in.plane(2), nullptr};
    const int src_strides[4] = {src.width, src.width, src.width, 0};
    uint8_t* dst_planes[4] = {out_planes.plane(0), out_planes.plane(1), out_planes.plane(2), nullptr};
    const int dst_strides[4] = {width, width, width, 0};
    if (sws_scale(sws.get(), src_planes, src_strides, 0, src.height, dst_planes, dst_strides) != height)
        throw Error("The preview image cannot be scaled.");

    RgbImage out;
    out.width = width;
    out.height = height;
    out.stride = width * 3;
    out.pixels.resize(static_cast<std::size_t>(out.stride) * height);
    const uint8_t* g = out_planes.plane(0);
    const uint8_t* b = out_planes.plane(1);
    const uint8_t* r = out_planes.plane(2);
    for (std::size_t i = 0, n = static_cast<std::size_t>(width) * height; i < n; ++i) {
        out.pixels[3 * i] = r[i];
        out.pixels[3 * i + 1] = g[i];
        out.pixels[3 * i + 2] = b[i];
    }
    return out;
}

}  // namespace bank_draft
