/*
 * Writes small image files of known size and colour, in PNG, PNM and JPEG, and an all-white
 * one-bit PNG that stays small on disk at large dimensions. Each function stands alone: it takes a
 * path and a size, leaves a finished file and shares no state with the others. A file that cannot
 * be opened ends in std::runtime_error. The C libraries' own resources are released by hand, so
 * the order of the closing calls matters. The functions are inline so that several test sources
 * can include them.
 */
#pragma once

// Small image files for background tests, written through MuPDF and libjpeg.

#include <mupdf/fitz.h>

#include <cstdint>
#include <cstdio>
#include <jpeglib.h>
#include <zlib.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace bank_draft::testing {

// png and pnm are opaque and filled with the given colour; transparent_png ignores the colour and
// is fully clear.
enum class ImageKind { png, pnm, transparent_png };

inline void write_image(const std::string& path, ImageKind kind, int w, int h, unsigned char r, unsigned char g,
                        unsigned char b)
{
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    fz_pixmap* pix = nullptr;
    bool failed = false;
    // fz_try is built on setjmp, so locals changed inside it need fz_var to keep their values when
    // an error jumps out.
    fz_var(pix);
    fz_var(failed);
    fz_try(ctx)
    {
        // Used as a number too: 1 adds an alpha channel, which makes n 4 bytes a pixel instead of
        // 3.
        const int alpha = kind == ImageKind::transparent_png;
        pix = fz_new_pixmap(ctx, fz_device_rgb(ctx), w, h, nullptr, alpha);
        unsigned char* s = fz_pixmap_samples(ctx, pix);
        const int n = 3 + alpha;
        // One run over w * h pixels works because a pixmap made this way has no padding between
        // rows.
        for (int i = 0; i < w * h; ++i) {
            // Premultiplied: a fully transparent pixel has no colour left.
            s[n * i] = alpha ? 0 : r;
            s[n * i + 1] = alpha ? 0 : g;
            s[n * i + 2] = alpha ? 0 : b;
            if (alpha)
                s[n * i + 3] = 0;
        }
        if (kind != ImageKind::pnm)
            fz_save_pixmap_as_png(ctx, pix, path.c_str());
        else
            fz_save_pixmap_as_pnm(ctx, pix, path.c_str());
    }
    // Runs after success and failure alike; pix may still be null here, which fz_drop_pixmap
    // accepts.
    fz_always(ctx) { fz_drop_pixmap(ctx, pix); }
    // Only noted here: a throw from inside the block would skip dropping the context below.
    fz_catch(ctx) { failed = true; }
    fz_drop_context(ctx);
    if (failed)
        throw std::runtime_error("cannot write " + path);
}

inline void write_jpeg(const std::string& path, int w, int h, unsigned char r, unsigned char g, unsigned char b)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    // The error handler must be in place before jpeg_create_compress, which may already report
    // errors. The standard one ends the process on a fatal error instead of throwing.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first.
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // All rows are alike, so one buffer serves for every scanline.
    std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
    for (int x = 0; x < w; ++x) {
        row[3 * x] = r;
        row[3 * x + 1] = g;
        row[3 * x + 2] = b;
    }
    // The library advances next_scanline itself as it takes rows.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Finishing writes out the last buffered bytes, so the file is closed only afterwards.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
}

// A black-and-white PNG of w x h pixels, all white: a few hundred bytes per
// million pixels on disk, three bytes a pixel once decoded.
inline void write_bilevel_png(const std::string& path, std::uint32_t w, std::uint32_t h)
{
    // PNG stores numbers with the high byte first: 300 becomes 00 00 01 2C.
    auto be32 = [](std::string& out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>((v >> shift) & 0xFF);
    };
    // A chunk is length, type, data, checksum. The length counts the data alone, while the
    // checksum covers type and data, hence the joined body.
    auto chunk = [&](std::string& out, const char* type, const std::string& data) {
        be32(out, static_cast<std::uint32_t>(data.size()));
        std::string body = std::string(type, 4) + data;
        out += body;
        be32(out, static_cast<std::uint32_t>(
                      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    };
    std::string ihdr;
    be32(ihdr, w);
    be32(ihdr, h);
    // The length 5 is given because the bytes contain zeros, at which a plain literal would end.
    ihdr += std::string("\x01\x00\x00\x00\x00", 5);  // 1 bit, grey, deflate, no filter, no interlace
    // Each row: filter byte 0, then w bits set.
    const std::string row = '\0' + std::string((w + 7) / 8, '\xFF');
    z_stream z{};
    deflateInit(&z, 9);
    std::string idat;
    std::vector<unsigned char> buf(1 << 16);
    // One turn more than there are rows: at y == h no input is given and the stream is finished.
    for (std::uint32_t y = 0; y <= h; ++y) {
        const bool last = y == h;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
        z.avail_in = last ? 0 : static_cast<uInt>(row.size());
        // A full output buffer may mean more is waiting, so deflate is called again until it
        // leaves room.
        do {
            z.next_out = buf.data();
            z.avail_out = static_cast<uInt>(buf.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(reinterpret_cast<char*>(buf.data()), buf.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    std::string png = "\x89PNG\r\n\x1a\n";
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", idat);
    chunk(png, "IEND", "");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(png.data(), 1, png.size(), f) != png.size())
        throw std::runtime_error("cannot write " + path);
    std::fclose(f);
}

}  // namespace bank_draft::testing
