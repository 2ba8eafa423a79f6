/*
 * Finds which fields of a placed bill reach past what the printer can print, and words the
 * warnings. bill_fields_outside() measures the printer and gets the boxes, fields_outside()
 * compares the two in sheet millimetres, and fields_outside_text() turns the list into lines.
 */
#include "printing/printable_area.h"

#include "number_text.h"
#include "printing/print_job.h"
#include "translations.h"

#include <algorithm>
#include <map>

namespace bank_draft {

namespace {
// Less than this beyond the printable area is rounding, not a cut value.
constexpr double OUTSIDE_TOLERANCE_MM = 0.01;
}  // namespace

std::vector<FieldOutside> fields_outside(const std::vector<FieldBox>& boxes, const SheetPlacement& at,
                                         const PrintableArea& area)
{
    std::vector<FieldOutside> out;
    std::map<std::string, std::size_t> index;
    for (const FieldBox& b : boxes) {
        // Scaling comes before the offset: with x_mm 2 and scale_x 1.01, a right edge at 100 lands
        // at 103.
        const double left = at.x_mm + at.scale_x * b.left;
        const double right = at.x_mm + at.scale_x * b.right;
        const double top = at.y_mm + at.scale_y * b.top;
        const double bottom = at.y_mm + at.scale_y * b.bottom;
        // The largest overrun of the four sides, or 0 when the box lies inside. If area.right is
        // 102 and the sheet is 105 wide, that edge at 103 is 1 mm beyond the area but still on the
        // sheet.
        const double beyond_area =
            std::max({area.left - left, right - area.right, area.top - top, bottom - area.bottom, 0.0});
        const double beyond_sheet = std::max({-left, right - area.sheet_width, -top, bottom - area.sheet_height, 0.0});
        if (beyond_area <= OUTSIDE_TOLERANCE_MM)
            continue;
        const FieldOutside found{b.field, beyond_area, beyond_sheet > OUTSIDE_TOLERANCE_MM};
        // out.size() is read before the push, so it is the position the new entry will take. Two
        // boxes of one field, 0.5 and 1.2 mm out, become one entry with 1.2.
        auto [it, fresh] = index.try_emplace(b.field, out.size());
        if (fresh) {
            out.push_back(found);
        } else {
            FieldOutside& seen = out[it->second];
            seen.mm = std::max(seen.mm, found.mm);
            seen.off_sheet = seen.off_sheet || found.off_sheet;
        }
    }
    return out;
}

std::vector<FieldOutside> bill_fields_outside(const DraftView& record, const std::string& printer,
                                              const std::optional<PaperSpec>& paper, const SheetPlacement& at,
                                              const std::optional<FormLayout>& layout)
{
    const std::optional<PrintableArea> area = measure_printable_area(printer, paper);
    if (!area)
        return {};
    return fields_outside(bill_field_boxes(record, layout), at, *area);
}

std::string fields_outside_text(const std::vector<FieldOutside>& fields, const std::string& lang)
{
    std::string text;
    for (const FieldOutside& f : fields) {
        if (!text.empty())
            text += "\n";
        // The excess shown is measured from the printable area even when the wording is the
        // off-sheet one.
        text += t(f.off_sheet ? "print_field_off_sheet" : "print_field_unprintable",
                  {{"field", f.field}, {"mm", typed_number_text(f.mm, 1, lang)}});
    }
    return text;
}

}  // namespace bank_draft
