#include "bill_composer.h"

#include "app_paths.h"
#include "field_text.h"
#include "pdf_writer.h"
#include "settings.h"
#include "store/draft_view.h"

#include <filesystem>
#include <utility>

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
};

constexpr BuiltinEntry BUILTIN_TABLE[] = {
    {"location", 78, false, 91, true, 9},
    {"date", 78, false, 87, true, 9},
    {"due_date", 50, false, 93, true, 9},
    {"account_number", 47, false, 78, true, 9},
    {"payee_name", 75, false, 65, true, 9},
    {"amount", 365, true, 79, true, 9},
    {"amount", 365, true, 65, true, 9},
    {"currency", 420, true, 65, true, 9},
    {"currency", 420, true, 79, true, 9},
    {"amount_words", 10, false, 56, true, 9},
    {"location", 10, false, 48, true, 9},
    {"date", 32, false, 48, true, 9},
    {"due_date", 57, false, 48, true, 9},
    {"account_number", 60, false, 30, true, 9},
    {"bank_name", 110, false, 37, true, 9},
    {"bank_address", 110, false, 34, false, 7},
    {"drawer_name", 60, false, 19, true, 9},
    {"drawer_address", 60, false, 16, false, 7},
};

bool uses_layout(const std::optional<FormLayout>& layout) { return layout && layout->has_members; }

}  // namespace

std::vector<TextRun> bill_text_runs(const DraftView& record, const std::optional<FormLayout>& layout)
{
    std::vector<TextRun> runs;
    if (uses_layout(layout)) {
        for (const FieldPlacement& f : layout->fields) {
            std::string text = draft_field_text(record, f.key);
            if (text.empty())
                continue;
            runs.push_back({std::move(text), f.x_mm * PT_PER_MM, (BILL_PDF_HEIGHT_MM - f.y_mm) * PT_PER_MM, f.bold,
                            f.size});
        }
        return runs;
    }
    for (const BuiltinEntry& e : BUILTIN_TABLE) {
        // Only the account number, the amount and the words are formed; the
        // rest is the record's value as it stands (the currency even for 0).
        std::string_view key = e.key;
        std::string text = (key == "account_number" || key == "amount" || key == "amount_words")
                               ? draft_field_text(record, key)
                               : record.text(key);
        if (text.empty())
            continue;
        double x = e.x_in_points ? e.base_x + DX_MM * PT_PER_MM : (e.base_x + DX_MM) * PT_PER_MM;
        double y = (e.base_y_mm + DY_MM) * PT_PER_MM;
        runs.push_back({std::move(text), x, y, e.bold, e.size});
    }
    return runs;
}

std::optional<std::string> background_path(const std::optional<FormLayout>& layout)
{
    std::string name;
    if (!uses_layout(layout))
        name = DEFAULT_FORM_SCAN;
    else if (layout->image && !layout->image->empty())
        name = *layout->image;
    else
        return std::nullopt;
    // An absolute name replaces the directory.
    return utf8_of(fs_path(LAYOUT_DIR) / fs_path(name));
}

ComposedBill compose_bill(const DraftView& record, bool show_bg)
{
    TempFile file(".pdf");
    PdfWriter pdf(BILL_PDF_WIDTH_PT, BILL_PDF_HEIGHT_PT);
    pdf.set_fill_rgb(0.0, 0.0, 1.0);

    std::optional<FormLayout> layout = load_form_layout();
    const std::string status = LAYOUT_STATUS;
    try {
        if (show_bg) {
            if (auto bg = background_path(layout)) {
                std::error_code ec;
                if (std::filesystem::exists(fs_path(*bg), ec))
                    pdf.draw_image(*bg, 0.0, 0.0, BILL_PDF_WIDTH_PT, BILL_PDF_HEIGHT_PT);
            }
        }
        for (const TextRun& run : bill_text_runs(record, layout))
            pdf.draw_text(run.text, run.x_pt, run.y_pt, run.bold, run.size);
        pdf.save(file.path());
    } catch (const Error& e) {
        throw CompositionError(e.what(), status);
    }
    return {std::move(file), status};
}

}  // namespace bank_draft
