#include "calibration_page.h"

#include "bill_composer.h"
#include "field_boxes.h"
#include "pdf_writer.h"
#include "store/draft_view.h"
#include "translations.h"

#include <algorithm>
#include <string>
#include <vector>

namespace bank_draft {

namespace {

// Line widths in points: the crosses, then the rulers and the outlines.
constexpr double LINE_PT = 0.5;
constexpr double THIN_PT = 0.3;
// The rulers keep clear of the edges, which most printers cannot reach,
// and of each other.
constexpr double RULER_BASE_MM = 12.0;
constexpr double RULER_START_MM = 14.0;
constexpr double CROSS_ARM_MM = 5.0;
constexpr double LABEL_SIZE = 6.0;
constexpr double KEY_SIZE = 5.0;
// The instructions: under the second cross, clear of the sheet's right and
// bottom edges, which most printers cannot reach either.
constexpr double TEXT_LEFT_MM = RULER_START_MM + 2.0;
constexpr double TEXT_FIRST_BASELINE_MM = 105.0;
constexpr double TEXT_LAST_BASELINE_MM = 111.0;
constexpr double TEXT_MARGIN_MM = 5.0;
constexpr double TEXT_SIZES[] = {7.0, 6.5, 6.0, 5.5, 5.0};

double x_pt(double mm) { return mm * PT_PER_MM; }
// A distance from the sheet's top edge as a PDF height.
double y_pt(const SheetSize& sheet, double mm) { return (sheet.height_mm - mm) * PT_PER_MM; }

double tick_mm(int mm) { return mm % 10 == 0 ? 5.0 : mm % 5 == 0 ? 3.5 : 2.0; }

void draw_rulers(PdfWriter& pdf, const SheetSize& sheet)
{
    for (int mm = static_cast<int>(RULER_START_MM); mm <= static_cast<int>(sheet.width_mm); ++mm) {
        pdf.draw_line(x_pt(mm), y_pt(sheet, RULER_BASE_MM), x_pt(mm), y_pt(sheet, RULER_BASE_MM - tick_mm(mm)),
                      THIN_PT);
        if (mm % 10 == 0 && mm < sheet.width_mm)
            pdf.draw_text(std::to_string(mm), x_pt(mm + 0.6), y_pt(sheet, RULER_BASE_MM - 3.0), false, LABEL_SIZE);
    }
    for (int mm = static_cast<int>(RULER_START_MM); mm <= static_cast<int>(sheet.height_mm); ++mm) {
        pdf.draw_line(x_pt(RULER_BASE_MM), y_pt(sheet, mm), x_pt(RULER_BASE_MM - tick_mm(mm)), y_pt(sheet, mm),
                      THIN_PT);
        if (mm % 10 == 0 && mm < sheet.height_mm)
            pdf.draw_text(std::to_string(mm), x_pt(RULER_BASE_MM - 5.0), y_pt(sheet, mm + 2.2), false, LABEL_SIZE);
    }
}

void draw_crosses(PdfWriter& pdf, const SheetSize& sheet)
{
    int number = 1;
    for (const SheetPoint& c : CALIBRATION_CROSSES) {
        pdf.draw_line(x_pt(c.x_mm - CROSS_ARM_MM), y_pt(sheet, c.y_mm), x_pt(c.x_mm + CROSS_ARM_MM),
                      y_pt(sheet, c.y_mm), LINE_PT);
        pdf.draw_line(x_pt(c.x_mm), y_pt(sheet, c.y_mm - CROSS_ARM_MM), x_pt(c.x_mm),
                      y_pt(sheet, c.y_mm + CROSS_ARM_MM), LINE_PT);
        pdf.draw_text(std::to_string(number++), x_pt(c.x_mm + 1.0), y_pt(sheet, c.y_mm - 1.0), true, 8.0);
    }
}

// Every field of the layout in use, each filled with a sample text so that
// the built-in positions show too.
void draw_fields(PdfWriter& pdf, const std::optional<FormLayout>& layout)
{
    const SheetSize sheet = layout_sheet(layout);
    DraftView sample;
    for (std::string_view key : DraftView::KEYS)
        sample.set(key, std::string(key));
    sample.set("amount", 1.0);
    for (const TextRun& run : bill_text_runs(sample, layout)) {
        const double width = run.cells                ? cells_width_mm(*run.cells) * PT_PER_MM
                             : run.max_width_pt > 0.0 ? run.max_width_pt
                                                      : pdf.measure_text(run.field, run.bold, run.size).width_pt;
        const FieldBox box = run_box(run, width, sheet.height_pt());
        pdf.draw_rect(x_pt(box.left), y_pt(sheet, box.bottom), x_pt(box.right - box.left), x_pt(box.bottom - box.top),
                      THIN_PT);
        pdf.draw_text(run.field, x_pt(box.left + 0.5), y_pt(sheet, box.bottom - 0.8), false, KEY_SIZE);
    }
}

// Words to lines no wider than `max_pt`; a word wider than that has a line
// of its own.
std::vector<std::string> wrapped(PdfWriter& pdf, const std::string& text, double size, double max_pt)
{
    std::vector<std::string> lines;
    std::string line;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(' ', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(pos, end - pos);
        pos = end + 1;
        if (word.empty())
            continue;
        const std::string longer = line.empty() ? word : line + " " + word;
        if (line.empty() || pdf.measure_text(longer, false, size).width_pt <= max_pt) {
            line = longer;
        } else {
            lines.push_back(line);
            line = word;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// The instructions on as many lines as they need, in the largest size whose
// lines all fit between the crosses and the bottom of the sheet.
void draw_instructions(PdfWriter& pdf, const SheetSize& sheet)
{
    const std::string text = t("calib_page_instructions");
    const double max_pt = x_pt(sheet.width_mm - TEXT_MARGIN_MM - TEXT_LEFT_MM);
    // On a lower sheet the lines rise with its bottom edge.
    const double first_mm = std::min(TEXT_FIRST_BASELINE_MM, sheet.height_mm - 10.0);
    const double last_mm = first_mm + (TEXT_LAST_BASELINE_MM - TEXT_FIRST_BASELINE_MM);
    double size = TEXT_SIZES[0];
    std::vector<std::string> lines;
    for (double candidate : TEXT_SIZES) {
        size = candidate;
        lines = wrapped(pdf, text, size, max_pt);
        const double line_mm = size * 1.25 / PT_PER_MM;
        if (first_mm + line_mm * static_cast<double>(lines.size() - 1) <= last_mm)
            break;
    }
    const double line_mm = size * 1.25 / PT_PER_MM;
    for (std::size_t i = 0; i < lines.size(); ++i)
        pdf.draw_text(lines[i], x_pt(TEXT_LEFT_MM), y_pt(sheet, first_mm + line_mm * static_cast<double>(i)), false,
                      size);
}

}  // namespace

TempFile compose_calibration_page(const std::optional<FormLayout>& layout)
{
    TempFile file(".pdf");
    const SheetSize sheet = layout_sheet(layout);
    PdfWriter pdf(sheet.width_pt(), sheet.height_pt());
    pdf.set_fill_rgb(0.45, 0.45, 0.6);
    draw_fields(pdf, layout);
    pdf.set_fill_rgb(0.0, 0.0, 0.0);
    draw_rulers(pdf, sheet);
    draw_crosses(pdf, sheet);
    draw_instructions(pdf, sheet);
    pdf.save(file.path());
    return file;
}

}  // namespace bank_draft
