/*
 * Runs the first page of a PDF through a MuPDF device that notes calls instead of painting.
 * read_pdf creates the device and points it at the result; while the page runs, MuPDF calls
 * probe_text and probe_image, which reach the result through that device. The page count covers
 * the whole document, the rest page one only. Only filled text and filled images are noted, so
 * other kinds of drawing leave no trace.
 */
#pragma once

// Reads a composed bill back through MuPDF: the page size and every drawing
// call in page order, with each text's start point, font, size and colour.

#include <mupdf/fitz.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace bank_draft::testing {

inline constexpr double MM_PER_PT = 25.4 / 72.0;

// One entry stands for one fill_text call, even when it has several spans; position, size and font
// are those of its first glyph.
struct DrawnText {
    std::string text;
    double x_mm = 0;  // start of the baseline from the left edge
    double y_mm = 0;  // baseline from the top edge
    double size = 0;  // points
    std::string font;
    std::vector<float> color;
    // Counted in characters, not bytes: an "é" takes two bytes in `text` but one entry here.
    std::vector<double> char_x_mm;  // where each character of `text` is drawn
};

struct PdfContents {
    int pages = 0;
    double width_pt = 0;
    double height_pt = 0;
    std::vector<std::string> calls;  // "image" or "text", in drawing order
    std::vector<DrawnText> texts;
    int images = 0;
    // The first match in drawing order wins; a text that was not drawn gives an empty name.
    std::string font_of(const std::string& text) const
    {
        for (const auto& t : texts)
            if (t.text == text)
                return t.font;
        return {};
    }
};

namespace detail {

// `super` has to stay the first member: the device pointer MuPDF passes back is cast to Probe,
// which works only while both share one address.
struct Probe {
    fz_device super;
    PdfContents* out;
};

inline void append_utf8(std::string& s, int c)
{
    char buf[8];
    // fz_runetochar writes no closing zero, so the length must come from n.
    int n = fz_runetochar(buf, c);
    s.append(buf, static_cast<std::size_t>(n));
}

inline void probe_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* cs,
                       const float* color, float, fz_color_params)
{
    auto* out = reinterpret_cast<Probe*>(dev)->out;
    DrawnText d;
    bool first = true;
    for (fz_text_span* span = text->head; span; span = span->next) {
        for (int i = 0; i < span->len; ++i) {
            if (first) {
                fz_point p = fz_transform_point(fz_make_point(span->items[i].x, span->items[i].y), ctm);
                d.x_mm = p.x * MM_PER_PT;
                d.y_mm = p.y * MM_PER_PT;
                d.size = fz_matrix_expansion(fz_concat(span->trm, ctm));
                d.font = fz_font_name(ctx, span->font);
                first = false;
            }
            // A negative ucs marks a further glyph of a character already noted, so it adds
            // neither text nor a position.
            if (span->items[i].ucs >= 0) {
                append_utf8(d.text, span->items[i].ucs);
                fz_point p = fz_transform_point(fz_make_point(span->items[i].x, span->items[i].y), ctm);
                d.char_x_mm.push_back(p.x * MM_PER_PT);
            }
        }
    }
    // Without a colour space there are no components to copy, and the colour stays empty.
    int n = cs ? fz_colorspace_n(ctx, cs) : 0;
    d.color.assign(color, color + n);
    out->calls.push_back("text");
    out->texts.push_back(std::move(d));
}

inline void probe_image(fz_context*, fz_device* dev, fz_image*, fz_matrix, float, fz_color_params)
{
    auto* out = reinterpret_cast<Probe*>(dev)->out;
    out->calls.push_back("image");
    ++out->images;
}

}  // namespace detail

inline PdfContents read_pdf(const std::string& path)
{
    PdfContents out;
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (!ctx)
        throw std::runtime_error("no MuPDF context");
    fz_document* doc = nullptr;
    fz_page* page = nullptr;
    fz_device* dev = nullptr;
    bool failed = false;
    // fz_try is built on setjmp. Without fz_var, values assigned inside the block could be lost
    // after an error, and the cleanup would drop the wrong pointers.
    fz_var(doc);
    fz_var(page);
    fz_var(dev);
    fz_var(failed);
    fz_try(ctx)
    {
        fz_register_document_handlers(ctx);
        doc = fz_open_document(ctx, path.c_str());
        out.pages = fz_count_pages(ctx, doc);
        page = fz_load_page(ctx, doc, 0);
        fz_rect r = fz_bound_page(ctx, page);
        out.width_pt = r.x1 - r.x0;
        out.height_pt = r.y1 - r.y0;
        auto* probe = fz_new_derived_device(ctx, detail::Probe);
        probe->out = &out;
        probe->super.fill_text = detail::probe_text;
        probe->super.fill_image = detail::probe_image;
        dev = &probe->super;
        fz_run_page(ctx, page, dev, fz_identity, nullptr);
        fz_close_device(ctx, dev);
    }
    fz_always(ctx)
    {
        // The drop functions accept null, so this also works when opening failed halfway.
        fz_drop_device(ctx, dev);
        fz_drop_page(ctx, page);
        fz_drop_document(ctx, doc);
    }
    fz_catch(ctx) { failed = true; }
    fz_drop_context(ctx);
    // Thrown only here, after MuPDF has left its own error handling and the context is freed; a
    // throw inside the fz blocks would skip both.
    if (failed)
        throw std::runtime_error("MuPDF cannot read " + path);
    return out;
}

}  // namespace bank_draft::testing
