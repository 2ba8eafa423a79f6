#include "bill_composer.h"

#include "app_paths.h"
#include "background_layer.h"
#include "cells.h"
#include "errors.h"
#include "field_names.h"
#include "field_text.h"
#include "glyph_ink.h"
#include "pdf_writer.h"
#include "raster.h"
#include "store/draft_view.h"
#include "translations.h"
#include "unicode_text.h"

#include <cstdio>
#include <filesystem>

namespace bank_draft {

namespace {

// The shift of the built-in table, added to every base position.
constexpr double DX_MM = 3.0;
constexpr double DY_MM = 8.0;

// Base x is in millimetres, except where `x_in_points` says the printed forms
// were tuned against a base in points (365 pt and 420 pt, not millimetres);
// the shift is still 3 mm.
struct BuiltinEntry {
    const char* key;
    double base_x;
    bool x_in_points;
    double base_y_mm;  // height of the baseline above the bottom edge
    bool bold;
    double size;
    double max_width_mm;  // the boxes of the sample form scan, which is drawn to these positions
};

constexpr BuiltinEntry BUILTIN_TABLE[] = {
    {"location", 78, false, 91, true, 9, 37},
    {"date", 78, false, 87, true, 9, 37},
    {"due_date", 50, false, 93, true, 9, 22},
    {"account_number", 47, false, 78, true, 9, 66},
    {"payee_name", 75, false, 65, true, 9, 46},
    {"amount", 365, true, 79, true, 9, 18.4},
    {"amount", 365, true, 65, true, 9, 18.4},
    {"currency", 420, true, 65, true, 9, 18},
    {"currency", 420, true, 79, true, 9, 18},
    {"amount_words", 10, false, 56, true, 9, 156},
    {"location", 10, false, 48, true, 9, 19},
    {"date", 32, false, 48, true, 9, 23},
    {"due_date", 57, false, 48, true, 9, 20},
    {"account_number", 60, false, 30, true, 9, 66},
    {"bank_name", 110, false, 37, true, 9, 57},
    {"bank_address", 110, false, 34, false, 7, 57},
    {"drawer_name", 60, false, 19, true, 9, 59},
    {"drawer_address", 60, false, 16, false, 7, 59},
};

bool uses_layout(const std::optional<FormLayout>& layout) { return layout && layout->has_members; }

std::string code_points(std::u32string_view chars)
{
    std::u32string seen;
    std::string out;
    for (char32_t c : chars) {
        if (seen.find(c) != std::u32string::npos)
            continue;
        seen += c;
        char buf[16];
        std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
        out += (out.empty() ? "" : " ") + std::string(buf);
    }
    return out;
}

// The longest start of `text`, in whole characters, that fits `width` with
// an ellipsis after it.
std::string cut_to_fit(PdfWriter& pdf, const TextRun& run, double size)
{
    const std::u16string u16 = to_utf16(one_line(run.text));
    const std::vector<std::size_t> starts = grapheme_starts(u16);
    auto candidate = [&](std::size_t n) { return to_utf8(std::u16string_view(u16).substr(0, starts[n])) + "\u2026"; };
    std::size_t lo = 0, hi = starts.size() - 1;  // candidate(lo) is the shortest; hi characters never fit
    while (hi - lo > 1) {
        std::size_t mid = (lo + hi) / 2;
        if (pdf.measure_text(candidate(mid), run.bold, size).width_pt <= run.max_width_pt)
            lo = mid;
        else
            hi = mid;
    }
    return candidate(lo);
}

// Draws each character centred in its box. A text with more characters than
// boxes is never cut: nothing goes in, and the field has a problem.
void draw_cells(PdfWriter& pdf, const TextRun& run, std::vector<BillProblem>& problems)
{
    const CellFit fit = place_in_cells(run.text, *run.cells);
    if (!fit.fits) {
        problems.push_back({run.field, t("layout_field_cells_full", {{"field", layout_field_name(run.field)},
                                                                     {"chars", static_cast<std::int64_t>(fit.chars)},
                                                                     {"cells", std::int64_t{run.cells->count}}})});
        return;
    }
    std::u32string missing;
    for (const PlacedChar& c : fit.placed) {
        const TextMeasure m = pdf.measure_text(c.text, run.bold, run.size);
        missing += m.missing;
        const auto ink = standard_ink_span(c.text, run.bold, run.size);
        const double middle = ink ? ink->centre_pt() : m.width_pt / 2;
        pdf.draw_text(c.text, run.x_pt + c.centre_mm * PT_PER_MM - middle, run.y_pt, run.bold, run.size);
    }
    if (!missing.empty())
        problems.push_back({run.field, t("layout_field_missing_glyphs",
                                         {{"field", layout_field_name(run.field)}, {"chars", code_points(missing)}})});
}

// Draws the run inside its width, shrinking or cutting it, and notes what
// cannot be shown.
void draw_run(PdfWriter& pdf, const TextRun& run, std::vector<BillProblem>& problems)
{
    if (run.cells)
        return draw_cells(pdf, run, problems);
    TextMeasure m = pdf.measure_text(run.text, run.bold, run.size);
    if (!m.missing.empty())
        problems.push_back({run.field, t("layout_field_missing_glyphs",
                                         {{"field", layout_field_name(run.field)}, {"chars", code_points(m.missing)}})});
    std::string text = run.text;
    double size = run.size;
    if (run.max_width_pt > 0.0 && m.width_pt > run.max_width_pt) {
        const double floor = std::min(MIN_FIT_SIZE, run.size);
        size = run.size * run.max_width_pt / m.width_pt;
        if (size < floor) {
            size = floor;
            text = cut_to_fit(pdf, run, size);
            problems.push_back({run.field, t("layout_field_cut", {{"field", layout_field_name(run.field)}})});
        }
    }
    pdf.draw_text(text, run.x_pt, run.y_pt, run.bold, size);
}

}  // namespace

std::vector<TextRun> bill_text_runs(const DraftView& record, const std::optional<FormLayout>& layout)
{
    std::vector<TextRun> runs;
    if (uses_layout(layout)) {
        const double height_mm = layout_sheet(layout).height_mm;
        for (const FieldPlacement& f : layout->fields) {
            std::string text = draft_field_text(record, f.key, language());
            if (text.empty())
                continue;
            runs.push_back({std::move(text), f.x_mm * PT_PER_MM, (height_mm - f.y_mm) * PT_PER_MM, f.bold, f.size,
                            f.key, f.cells ? 0.0 : f.max_width_mm.value_or(0.0) * PT_PER_MM, f.cells});
        }
        return runs;
    }
    for (const BuiltinEntry& e : BUILTIN_TABLE) {
        // Only the account number, the amount and the words are formed; the
        // rest is the record's value as it stands (the currency even for 0).
        std::string_view key = e.key;
        std::string text = (key == "account_number" || key == "amount" || key == "amount_words")
                               ? draft_field_text(record, key, language())
                               : record.text(key);
        if (text.empty())
            continue;
        double x = e.x_in_points ? e.base_x + DX_MM * PT_PER_MM : (e.base_x + DX_MM) * PT_PER_MM;
        double y = (e.base_y_mm + DY_MM) * PT_PER_MM;
        runs.push_back({std::move(text), x, y, e.bold, e.size, e.key, e.max_width_mm * PT_PER_MM});
    }
    return runs;
}

std::vector<FieldPlacement> builtin_placements()
{
    std::vector<FieldPlacement> out;
    for (const BuiltinEntry& e : BUILTIN_TABLE) {
        std::string key = e.key;
        for (const FieldPlacement& p : out)
            if (p.key == key)
                key += "_2";
        const double x_mm = e.x_in_points ? e.base_x / PT_PER_MM + DX_MM : e.base_x + DX_MM;
        out.push_back({key, x_mm, BILL_PDF_HEIGHT_MM - (e.base_y_mm + DY_MM), e.size, e.bold, e.max_width_mm});
    }
    return out;
}

std::optional<std::string> background_path(const std::optional<FormLayout>& layout, const std::string& layout_dir)
{
    std::string name;
    if (!uses_layout(layout))
        name = DEFAULT_FORM_SCAN;
    else if (layout->image && !layout->image->empty())
        name = *layout->image;
    else
        return std::nullopt;
    // An absolute name replaces the directory.
    return utf8_of(fs_path(layout_dir) / fs_path(name));
}

namespace {

// The bill's texts onto `pdf`. Without `problems`, a text that cannot be
// shown whole refuses the composition.
void draw_texts(PdfWriter& pdf, const DraftView& record, const std::optional<FormLayout>& layout,
                std::vector<BillProblem>* problems)
{
    std::vector<BillProblem> found;
    for (const TextRun& run : bill_text_runs(record, layout))
        draw_run(pdf, run, found);
    if (!problems && !found.empty()) {
        std::string reason = t("print_bill_incomplete");
        for (const BillProblem& p : found)
            reason += "\n" + p.message;
        throw Error(reason);
    }
    if (problems)
        *problems = std::move(found);
}

// The background file to draw, when there is one on disk.
std::optional<std::string> present_background(const BillLayout& layout)
{
    auto bg = background_path(layout.layout, layout.dir);
    std::error_code ec;
    if (bg && std::filesystem::exists(fs_path(*bg), ec))
        return bg;
    return std::nullopt;
}

}  // namespace

TempFile compose_bill(const DraftView& record, const BillLayout& layout, bool show_bg,
                      std::vector<BillProblem>* problems)
{
    TempFile file(".pdf");
    const SheetSize sheet = layout_sheet(layout.layout);
    PdfWriter pdf(sheet.width_pt(), sheet.height_pt());
    pdf.set_fill_rgb(0.0, 0.0, 1.0);
    if (show_bg)
        if (auto bg = present_background(layout))
            pdf.draw_image(*bg, 0.0, 0.0, sheet.width_pt(), sheet.height_pt());
    draw_texts(pdf, record, layout.layout, problems);
    pdf.save(file.path());
    return file;
}

RgbImage render_bill(const DraftView& record, const BillLayout& layout, double dpi, std::vector<BillProblem>* problems)
{
    // The scan is read and compared on every call; only its drawing is kept.
    const SheetSize sheet = layout_sheet(layout.layout);
    std::shared_ptr<const RgbImage> under;
    if (auto bg = present_background(layout))
        under = background_layer(read_background_image(*bg), *bg, dpi, sheet);
    PdfWriter pdf(sheet.width_pt(), sheet.height_pt());
    pdf.set_fill_rgb(0.0, 0.0, 1.0);
    draw_texts(pdf, record, layout.layout, problems);
    return render_pdf_data(pdf.data(), dpi, under.get());
}

}  // namespace bank_draft
