/*
 * Turns PDF pages and image files into RGB pixels through MuPDF, and vets background images before
 * they are used. Each public call creates its own MuPDF context, which its pages and pixmaps must
 * not outlive. The helpers that touch MuPDF catch its errors, copy the message into a caller's
 * buffer and report failure by their result; the functions around them then throw Error. Rendering
 * draws straight into the returned image's memory, while decoding goes through a MuPDF pixmap that
 * is copied out.
 */
#include "raster.h"

#include "bounded_read.h"
#include "errors.h"
#include "translations.h"

#include <mupdf/fitz.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <memory>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace bank_draft {

namespace {

// One context per call: the GUI thread renders one page at a time, and a
// fresh context keeps MuPDF's store from holding images between renders.
class FzContext {
public:
    FzContext() : ctx_(fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT))
    {
        if (!ctx_)
            throw Error(t("err_render_no_context"));
        // Failures reach the user as exceptions; nothing goes to stderr.
        fz_set_error_callback(ctx_, [](void*, const char*) {}, nullptr);
        fz_set_warning_callback(ctx_, [](void*, const char*) {}, nullptr);
    }
    ~FzContext() { fz_drop_context(ctx_); }
    FzContext(const FzContext&) = delete;
    FzContext& operator=(const FzContext&) = delete;
    fz_context* get() const { return ctx_; }

private:
    fz_context* ctx_;
};

// Holds the context because MuPDF needs it to release a pixmap; the context therefore has to be
// declared before the pointer that uses this.
struct PixmapDrop {
    fz_context* ctx;
    void operator()(fz_pixmap* p) const { fz_drop_pixmap(ctx, p); }
};
using PixmapPtr = std::unique_ptr<fz_pixmap, PixmapDrop>;

// Expects three components, or four with alpha last, as `decode_rgb` delivers them. The result has
// no padding between rows.
RgbImage copy_rgb(fz_context* ctx, fz_pixmap* pix)
{
    RgbImage img;
    img.width = fz_pixmap_width(ctx, pix);
    img.height = fz_pixmap_height(ctx, pix);
    img.stride = img.width * 3;
    const std::size_t size = static_cast<std::size_t>(img.stride) * img.height;
    // Reserving with the slack first means the resize cannot settle for a smaller allocation, and
    // the spare bytes lie beyond the image's size.
    img.pixels.reserve(size + RgbImage::SLACK);
    img.pixels.resize(size);
    const unsigned char* src = fz_pixmap_samples(ctx, pix);
    const std::ptrdiff_t src_stride = fz_pixmap_stride(ctx, pix);
    if (fz_pixmap_components(ctx, pix) == 3) {
        // Copied row by row, because the pixmap's rows may be further apart than the packed ones.
        for (int y = 0; y < img.height; ++y)
            std::memcpy(img.pixels.data() + static_cast<std::size_t>(y) * img.stride, src + y * src_stride,
                        static_cast<std::size_t>(img.stride));
        return img;
    }
    // RGB with premultiplied alpha: laid over white, as a viewer shows it.
    for (int y = 0; y < img.height; ++y) {
        const unsigned char* s = src + y * src_stride;
        unsigned char* d = img.pixels.data() + static_cast<std::size_t>(y) * img.stride;
        for (int x = 0; x < img.width; ++x, s += 4, d += 3) {
            // Premultiplied colour over white is the colour plus the uncovered part of 255.
            // Half-covered red, 128 0 0 with alpha 128, gives 255 127 127. The limit of 255 keeps
            // a component larger than its alpha from wrapping round.
            const int blank = 255 - s[3];
            d[0] = static_cast<unsigned char>(std::min(255, s[0] + blank));
            d[1] = static_cast<unsigned char>(std::min(255, s[1] + blank));
            d[2] = static_cast<unsigned char>(std::min(255, s[2] + blank));
        }
    }
    return img;
}

// Room for a large image whose pages the kernel may back with huge pages:
// first touching tens of megabytes page by page costs more than drawing them.
void reserve_large(std::vector<unsigned char>& pixels, std::size_t size)
{
    pixels.reserve(size + RgbImage::SLACK);
#ifdef __linux__
    constexpr std::uintptr_t HUGE_PAGE = 2u << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(pixels.data());
    // The range is rounded inwards to whole 2 MiB blocks, so the advice never reaches memory
    // outside the buffer. A buffer from 1 MiB to 6 MiB is advised from 2 MiB to 6 MiB; a small one
    // may contain no whole block and is left alone.
    const std::uintptr_t first = (begin + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    const std::uintptr_t last = (begin + size) & ~(HUGE_PAGE - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
    // Comes after the advice because it zeroes the bytes and so touches the pages. The capacity is
    // already there, so the buffer does not move.
    pixels.resize(size);
}

// fz_try/fz_catch are setjmp/longjmp: these functions hold nothing with a
// destructor inside the try scope and turn a caught error into an Error after it.
struct OpenPage {
    fz_document* doc = nullptr;
    fz_page* page = nullptr;
};

// Opens the file at `path`, or the PDF held in `data` when it is given.
bool open_page0(fz_context* ctx, const char* path, const std::string* data, OpenPage& open, fz_irect& box,
                fz_matrix ctm, char* err, std::size_t err_size)
{
    fz_document* doc = nullptr;
    fz_page* page = nullptr;
    fz_stream* stream = nullptr;
    // Variables assigned inside the try scope and read after a longjmp need this mark, else their
    // values could be lost and the cleanup would miss them.
    fz_var(doc);
    fz_var(page);
    fz_var(stream);
    fz_try(ctx)
    {
        // A new context knows no document formats until they are registered.
        fz_register_document_handlers(ctx);
        if (data) {
            stream = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(data->data()), data->size());
            doc = fz_open_document_with_stream(ctx, "application/pdf", stream);
        } else {
            doc = fz_open_document(ctx, path);
        }
        page = fz_load_page(ctx, doc, 0);
        // The page's bounds are scaled first and then rounded to whole pixels, which fixes the
        // size of the image to come.
        box = fz_round_rect(fz_transform_rect(fz_bound_page(ctx, page), ctm));
    }
    // The document holds its own reference to the stream, so this one can go on success as well;
    // dropping a null stream does nothing.
    fz_always(ctx) { fz_drop_stream(ctx, stream); }
    fz_catch(ctx)
    {
        fz_drop_page(ctx, page);
        fz_drop_document(ctx, doc);
        // The message belongs to the context, which is gone once the caller has thrown, hence the
        // copy.
        std::snprintf(err, err_size, "%s", fz_caught_message(ctx));
        return false;
    }
    // Filled only on success, when the caller takes over both handles; on failure they have been
    // dropped here.
    open = {doc, page};
    return true;
}

// Draws the page into `samples`, rows `stride` bytes apart: onto white, or
// over what they hold already when `keep` is set.
bool draw_page(fz_context* ctx, fz_page* page, fz_matrix ctm, fz_irect box, unsigned char* samples, int stride,
               bool keep, char* err, std::size_t err_size)
{
    fz_pixmap* pix = nullptr;
    fz_device* dev = nullptr;
    fz_var(pix);
    fz_var(dev);
    fz_try(ctx)
    {
        // The pixmap is a window onto the caller's memory, without alpha, so nothing needs copying
        // afterwards.
        pix = fz_new_pixmap_with_data(ctx, fz_device_rgb(ctx), box.x1 - box.x0, box.y1 - box.y0, nullptr, 0, stride,
                                      samples);
        if (!keep)
            fz_clear_pixmap_with_value(ctx, pix, 255);
        // The translation moves the page box's corner to pixel 0, 0, as the pixmap starts there
        // whatever the box's origin. The device carries the whole transform, so the page is run
        // with the identity.
        dev = fz_new_draw_device(ctx, fz_concat(ctm, fz_translate(-box.x0, -box.y0)), pix);
        fz_run_page(ctx, page, dev, fz_identity, nullptr);
        // Closing finishes pending drawing and can raise an error; dropping the device alone would
        // not report it.
        fz_close_device(ctx, dev);
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, dev);
        fz_drop_pixmap(ctx, pix);  // the samples stay ours
    }
    fz_catch(ctx)
    {
        std::snprintf(err, err_size, "%s", fz_caught_message(ctx));
        return false;
    }
    return true;
}

// `data` stays owned by the caller; MuPDF only borrows it for the call.
fz_image* image_from_bytes(fz_context* ctx, const std::string& data)
{
    fz_buffer* buf = fz_new_buffer_from_shared_data(ctx, reinterpret_cast<const unsigned char*>(data.data()),
                                                    data.size());
    fz_image* image = nullptr;
    fz_var(image);
    fz_try(ctx) { image = fz_new_image_from_buffer(ctx, buf); }
    fz_always(ctx) { fz_drop_buffer(ctx, buf); }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return image;
}

// Returns a pixmap the caller must drop, or null with the reason in `err`.
fz_pixmap* decode_rgb(fz_context* ctx, const std::string& data, char* err, std::size_t err_size)
{
    fz_image* image = nullptr;
    fz_pixmap* pix = nullptr;
    fz_pixmap* rgb = nullptr;
    fz_var(image);
    fz_var(pix);
    fz_var(rgb);
    fz_try(ctx)
    {
        image = image_from_bytes(ctx, data);
        pix = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
        // Most scans already are RGB: no conversion then.
        if (fz_colorspace_is_rgb(ctx, fz_pixmap_colorspace(ctx, pix)) && fz_pixmap_colorants(ctx, pix) == 3 &&
            fz_pixmap_components(ctx, pix) - fz_pixmap_alpha(ctx, pix) == 3) {
            rgb = pix;
            // Ownership passes to `rgb`, so the cleanup below does not release the pixmap being
            // returned.
            pix = nullptr;
        } else {
            // Grey, CMYK and other images end up here. The last argument keeps any alpha, which
            // `copy_rgb` then lays over white.
            rgb = fz_convert_pixmap(ctx, pix, fz_device_rgb(ctx), nullptr, nullptr, fz_default_color_params, 1);
        }
    }
    fz_always(ctx)
    {
        fz_drop_pixmap(ctx, pix);
        fz_drop_image(ctx, image);
    }
    fz_catch(ctx)
    {
        std::snprintf(err, err_size, "%s", fz_caught_message(ctx));
        // Nothing is left to release: `rgb` is assigned by the last step that can fail, so it is
        // still null.
        return nullptr;
    }
    return rgb;
}

// Only the header is read: no pixel is decoded.
bool probe(fz_context* ctx, const std::string& data, ImageSize& size, char* err, std::size_t err_size)
{
    fz_image* image = nullptr;
    fz_var(image);
    fz_try(ctx)
    {
        image = image_from_bytes(ctx, data);
        size.width = image->w;
        size.height = image->h;
    }
    fz_always(ctx) { fz_drop_image(ctx, image); }
    fz_catch(ctx)
    {
        std::snprintf(err, err_size, "%s", fz_caught_message(ctx));
        return false;
    }
    return true;
}

}  // namespace

ImageSize probe_image(const std::string& data)
{
    FzContext ctx;
    char err[512] = {};
    ImageSize size;
    if (!probe(ctx.get(), data, size, err, sizeof err))
        throw Error(t("err_image_unreadable", {{"reason", std::string(err)}}));
    return size;
}

// Returns the bytes only after the size limits have passed, so callers can decode them without
// reading the file a second time.
std::string read_background_image(const std::string& path)
{
    const std::string unreadable = t("err_background_unreadable", {{"path", path}});
    std::string data;
    ImageSize size;
    try {
        data = read_regular_file(path, MAX_IMAGE_BYTES);
        size = probe_image(data);
    } catch (const Error&) {
        // Whatever Error the read or the probe raised, the user gets one message that names the
        // file.
        throw Error(unreadable);
    }
    if (size.width <= 0 || size.height <= 0)
        throw Error(unreadable);
    // Multiplied in 64 bits: 60000 x 60000 is 3.6 thousand million, more than a 32-bit int holds.
    if (static_cast<long long>(size.width) * size.height > MAX_IMAGE_PIXELS)
        throw Error(t("preview_image_too_large", {{"path", path},
                                                  {"w", std::int64_t{size.width}},
                                                  {"h", std::int64_t{size.height}}}));
    return data;
}

namespace {

// Common path of both renderers: `data` is used when given, `path` otherwise. With `under`, the
// page is drawn over a copy of that image.
RgbImage render_page0(const std::string& path, const std::string* data, double dpi, int row_alignment,
                      const RgbImage* under)
{
    FzContext ctx;
    char err[512] = {};
    // PDF units are 1/72 inch, so 150 dpi scales by about 2.083.
    const float zoom = static_cast<float>(dpi / 72.0);
    const fz_matrix ctm = fz_scale(zoom, zoom);
    OpenPage open;
    fz_irect box;
    if (!open_page0(ctx.get(), path.c_str(), data, open, box, ctm, err, sizeof err))
        throw Error(t("err_bill_not_rendered", {{"reason", std::string(err)}}));
    // Releases the page before its document on every way out, exceptions included. Being declared
    // after the context, it also runs before the context is dropped.
    struct Close {
        fz_context* ctx;
        OpenPage& open;
        ~Close()
        {
            fz_drop_page(ctx, open.page);
            fz_drop_document(ctx, open.doc);
        }
    } close{ctx.get(), open};

    RgbImage img;
    img.width = box.x1 - box.x0;
    img.height = box.y1 - box.y0;
    const int align = std::max(1, row_alignment);
    // Rounds the row length up to the alignment: 993 pixels take 2979 bytes, which becomes 2980
    // for an alignment of 4.
    img.stride = (3 * img.width + align - 1) / align * align;
    // The whole buffer is copied in one go below, so even an equal picture with differently padded
    // rows does not fit.
    const bool keep = under && under->width == img.width && under->height == img.height && under->stride == img.stride;
    if (under && !keep)
        throw Error(t("err_bill_background_fit"));
    reserve_large(img.pixels, static_cast<std::size_t>(img.stride) * img.height);
    if (keep)
        std::memcpy(img.pixels.data(), under->pixels.data(), img.pixels.size());
    if (!draw_page(ctx.get(), open.page, ctm, box, img.pixels.data(), img.stride, keep, err, sizeof err))
        throw Error(t("err_bill_not_rendered", {{"reason", std::string(err)}}));
    return img;
}

}  // namespace

RgbImage render_pdf_page(const std::string& pdf_path, double dpi, int row_alignment)
{
    return render_page0(pdf_path, nullptr, dpi, row_alignment, nullptr);
}

RgbImage render_pdf_data(const std::string& pdf, double dpi, const RgbImage* under)
{
    // An alignment of 1 gives rows without padding, so `under` must be packed too, and exactly the
    // page's size in pixels at this resolution.
    return render_page0({}, &pdf, dpi, 1, under);
}

RgbImage decode_image(const std::string& data)
{
    FzContext ctx;
    char err[512] = {};
    // Declared after the context, so the pixmap is dropped while the context still exists.
    PixmapPtr pix(decode_rgb(ctx.get(), data, err, sizeof err), PixmapDrop{ctx.get()});
    if (!pix)
        throw Error(t("err_image_unreadable", {{"reason", std::string(err)}}));
    return copy_rgb(ctx.get(), pix.get());
}

}  // namespace bank_draft
