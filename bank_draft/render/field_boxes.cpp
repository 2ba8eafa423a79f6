#include "field_boxes.h"

#include "bill_composer.h"
#include "pdf_writer.h"

#include <algorithm>

namespace bank_draft {

namespace {

// Of the text size, how far the faces reach above and below the baseline.
constexpr double ASCENT = 0.80;
constexpr double DESCENT = 0.25;

}  // namespace

FieldBox run_box(const TextRun& run, double width_pt, double page_height_pt)
{
    const double top_pt = run.y_pt + ASCENT * run.size;
    const double bottom_pt = run.y_pt - DESCENT * run.size;
    return {run.field, run.x_pt / PT_PER_MM, (page_height_pt - top_pt) / PT_PER_MM, (run.x_pt + width_pt) / PT_PER_MM,
            (page_height_pt - bottom_pt) / PT_PER_MM};
}

double run_width_pt(PdfWriter& measure, const TextRun& run)
{
    if (run.cells)
        return cells_width_mm(*run.cells) * PT_PER_MM;
    double width = measure.measure_text(run.text, run.bold, run.size).width_pt;
    // A wider text is shrunk or cut to its field's width.
    if (run.max_width_pt > 0.0)
        width = std::min(width, run.max_width_pt);
    return width;
}

std::vector<FieldBox> bill_field_boxes(const DraftView& record, const std::optional<FormLayout>& layout)
{
    const SheetSize sheet = layout_sheet(layout);
    PdfWriter measure(sheet.width_pt(), sheet.height_pt());
    std::vector<FieldBox> boxes;
    for (const TextRun& run : bill_text_runs(record, layout))
        boxes.push_back(run_box(run, run_width_pt(measure, run), sheet.height_pt()));
    return boxes;
}

}  // namespace bank_draft
