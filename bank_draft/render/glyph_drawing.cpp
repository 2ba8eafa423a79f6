/*
 * Turns one glyph into data for a PDF: path operators for an outline font, or separate colour and
 * alpha bytes for a bitmap font, both measured in thousandths of an em. For outlines, FreeType
 * calls the callbacks below in contour order, and they write operators and bounds into a
 * PathBuilder. Loading a glyph overwrites the face's single glyph slot, so the results are copied
 * out before returning.
 */
#include "glyph_drawing.h"

#include "errors.h"
#include "translations.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <charconv>
#include <cmath>

namespace bank_draft {

namespace {

// The bounds start inverted so that the first point sets them. They take in control points too, so
// the box can be larger than the curve itself.
struct PathBuilder {
    std::string ops;
    double scale = 1.0;
    double cx = 0, cy = 0;  // current point, font units
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;

    void point(double x, double y)
    {
        ops += pdf_number(x * scale);
        ops += ' ';
        ops += pdf_number(y * scale);
        ops += ' ';
        x0 = std::min(x0, x * scale);
        y0 = std::min(y0, y * scale);
        x1 = std::max(x1, x * scale);
        y1 = std::max(y1, y * scale);
    }
};

PathBuilder& builder(void* user) { return *static_cast<PathBuilder*>(user); }

int move_to(const FT_Vector* to, void* user)
{
    auto& b = builder(user);
    // Closes the previous contour; the first has none before it, and outline_glyph closes the
    // last. Returning 0 from a callback lets FreeType continue.
    if (!b.ops.empty())
        b.ops += "h ";
    b.point(to->x, to->y);
    b.ops += "m ";
    b.cx = to->x;
    b.cy = to->y;
    return 0;
}

int line_to(const FT_Vector* to, void* user)
{
    auto& b = builder(user);
    b.point(to->x, to->y);
    b.ops += "l ";
    b.cx = to->x;
    b.cy = to->y;
    return 0;
}

// A quadratic curve is the cubic whose control points lie two thirds of
// the way to the quadratic's.
int conic_to(const FT_Vector* c, const FT_Vector* to, void* user)
{
    auto& b = builder(user);
    // Needs the unscaled current point. From 0,0 through 300,600 to 600,0, the cubic control
    // points are 200,400 and 400,400.
    b.point(b.cx + 2.0 / 3.0 * (c->x - b.cx), b.cy + 2.0 / 3.0 * (c->y - b.cy));
    b.point(to->x + 2.0 / 3.0 * (c->x - to->x), to->y + 2.0 / 3.0 * (c->y - to->y));
    b.point(to->x, to->y);
    b.ops += "c ";
    b.cx = to->x;
    b.cy = to->y;
    return 0;
}

int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto& b = builder(user);
    b.point(c1->x, c1->y);
    b.point(c2->x, c2->y);
    b.point(to->x, to->y);
    b.ops += "c ";
    b.cx = to->x;
    b.cy = to->y;
    return 0;
}

void check(FT_Error e, const FontFace& face)
{
    if (e != 0)
        throw Error(t("err_glyph_unreadable", {{"file", face.file}, {"code", std::int64_t{e}}}));
}

GlyphDrawing outline_glyph(const FontFace& face, unsigned glyph)
{
    // Unscaled loading gives coordinates in font units, which the scale below converts: with 2048
    // units per em, 1024 becomes 500.
    check(FT_Load_Glyph(face.ft, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), face);
    GlyphDrawing d;
    FT_GlyphSlot slot = face.ft->glyph;
    // A glyph without points, such as a space, gives an empty drawing and no error.
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0)
        return d;
    PathBuilder b;
    b.scale = 1000.0 / face.units_per_em;
    static const FT_Outline_Funcs funcs = {move_to, line_to, conic_to, cubic_to, 0, 0};
    check(FT_Outline_Decompose(&slot->outline, &funcs, &b), face);
    b.ops += "h f\n";
    d.path = std::move(b.ops);
    d.x0 = b.x0;
    d.y0 = b.y0;
    d.x1 = b.x1;
    d.y1 = b.y1;
    return d;
}

GlyphDrawing bitmap_glyph(const FontFace& face, unsigned glyph)
{
    check(FT_Load_Glyph(face.ft, glyph, FT_LOAD_COLOR), face);
    GlyphDrawing d;
    FT_GlyphSlot slot = face.ft->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_BGRA || bm.width == 0 || bm.rows == 0)
        return d;
    d.width = static_cast<int>(bm.width);
    d.height = static_cast<int>(bm.rows);
    d.rgb.reserve(static_cast<std::size_t>(d.width) * d.height * 3);
    d.alpha.reserve(static_cast<std::size_t>(d.width) * d.height);
    for (int y = 0; y < d.height; ++y) {
        // Rows are stepped by pitch, which is signed and may include padding, so it need not equal
        // 4 * width.
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < d.width; ++x) {
            const unsigned char* px = row + 4 * x;
            const unsigned a = px[3];
            // FreeType's colour is premultiplied by alpha.
            auto un = [a](unsigned c) { return static_cast<unsigned char>(a ? std::min(255u, c * 255 / a) : 0); };
            // Pixels are stored blue, green, red, alpha, hence the reversed reads. A stored 64
            // under alpha 128 becomes 64 * 255 / 128 = 127; alpha 0 gives 0 and avoids dividing by
            // zero.
            d.rgb.push_back(un(px[2]));
            d.rgb.push_back(un(px[1]));
            d.rgb.push_back(un(px[0]));
            d.alpha.push_back(static_cast<unsigned char>(a));
        }
    }
    // Falls back to 1 so that the division below is defined when the face reports no size.
    const double ppem = face.ft->size && face.ft->size->metrics.y_ppem ? face.ft->size->metrics.y_ppem : 1.0;
    const double unit = 1000.0 / ppem;
    d.left = slot->bitmap_left * unit;
    // bitmap_top is the height of the top row above the baseline: at 100 pixels per em, a top of
    // 90 and a height of 110 put the bottom at -200.
    d.bottom = (slot->bitmap_top - d.height) * unit;
    d.picture_width = d.width * unit;
    d.picture_height = d.height * unit;
    d.x0 = d.left;
    d.y0 = d.bottom;
    d.x1 = d.left + d.picture_width;
    d.y1 = d.bottom + d.picture_height;
    return d;
}

}  // namespace

GlyphDrawing draw_glyph(const FontFace& face, unsigned glyph)
{
    return face.color_bitmaps ? bitmap_glyph(face, glyph) : outline_glyph(face, glyph);
}

std::string pdf_number(double v)
{
    if (!std::isfinite(v))
        throw Error(t("err_number_not_finite"));
    // Keeps three decimals: 0.0004 becomes 0, and 12.34567 becomes 12.346.
    double r = std::round(v * 1000.0) / 1000.0;
    if (r == 0.0)
        r = 0.0;  // no "-0"
    char buf[64];
    // Fixed notation is required because PDF numbers have no exponent form. A value too long for
    // the buffer throws instead of being cut.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed);
    if (ec != std::errc())
        throw Error(t("err_number_out_of_range"));
    return std::string(buf, end);
}

}  // namespace bank_draft
