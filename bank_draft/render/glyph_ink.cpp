/*
 * Measures a character's ink by bounding its glyph in MuPDF's built-in Helvetica faces. The faces
 * and their context are made at the first call that needs them and shared by later ones under a
 * mutex, and a MuPDF failure comes back as no span.
 */
#include "glyph_ink.h"

#include "pdf_writer.h"
#include "unicode_text.h"

#include <mupdf/fitz.h>

#include <mutex>

namespace bank_draft {

namespace {

// The faces the rasteriser substitutes for the page's non-embedded
// Helvetica, kept for the run: they are built into MuPDF, and loading them
// for every character of every bill would cost more than the drawing.
struct StandardFaces {
    fz_context* ctx = nullptr;
    fz_font* regular = nullptr;
    fz_font* bold = nullptr;

    StandardFaces()
    {
        ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
        if (!ctx)
            return;
        fz_set_error_callback(ctx, [](void*, const char*) {}, nullptr);
        fz_set_warning_callback(ctx, [](void*, const char*) {}, nullptr);
        fz_try(ctx)
        {
            // If a load fails, the face stays null and standard_ink_span returns none for it.
            regular = fz_new_base14_font(ctx, "Helvetica");
            bold = fz_new_base14_font(ctx, "Helvetica-Bold");
        }
        fz_catch(ctx) {}
    }
    ~StandardFaces()
    {
        if (!ctx)
            return;
        // Dropping a font needs the context, so the context goes last.
        fz_drop_font(ctx, regular);
        fz_drop_font(ctx, bold);
        fz_drop_context(ctx);
    }
    StandardFaces(const StandardFaces&) = delete;
    StandardFaces& operator=(const StandardFaces&) = delete;
};

}  // namespace

std::optional<InkSpan> standard_ink_span(std::string_view utf8_char, bool bold, double size)
{
    if (!to_windows_1252(utf8_char))
        return std::nullopt;
    const std::u32string chars = to_utf32(to_utf16(utf8_char));
    // Exactly one code point is measured; an empty or longer string gives none.
    if (chars.size() != 1)
        return std::nullopt;
    static StandardFaces faces;
    static std::mutex mutex;
    // A MuPDF context must not be used by two threads at once, so the lock is held until the box
    // is known.
    const std::lock_guard lock(mutex);
    fz_font* font = bold ? faces.bold : faces.regular;
    if (!font)
        return std::nullopt;
    fz_rect box = fz_empty_rect;
    fz_context* ctx = faces.ctx;
    fz_try(ctx)
    {
        const int gid = fz_encode_character(ctx, font, static_cast<int>(chars[0]));
        // Glyph bounds are in ems, so scaling by the size gives points.
        box = fz_bound_glyph(ctx, font, gid, fz_scale(static_cast<float>(size), static_cast<float>(size)));
    }
    fz_catch(ctx) { return std::nullopt; }
    if (fz_is_empty_rect(box) || box.x1 <= box.x0)
        return std::nullopt;
    return InkSpan{box.x0, box.x1};
}

}  // namespace bank_draft
