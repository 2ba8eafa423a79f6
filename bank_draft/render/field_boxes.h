#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bank_draft {

struct DraftView;
struct FormLayout;
struct TextRun;
class PdfWriter;

// A value's box on the bill, in millimetres from the bill's top-left corner.
struct FieldBox {
    std::string field;
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
};

// Where a line of `width_pt` drawn as `run` lies on a page `page_height_pt`
// high: from the top of its tallest letters to the bottom of its descenders.
FieldBox run_box(const TextRun& run, double width_pt, double page_height_pt);

// How wide `run` is drawn: its text's width, no more than its field's; a
// row of cells is as wide as its boxes.
double run_width_pt(PdfWriter& measure, const TextRun& run);

// The boxes of the values of `record` as the bill draws them with `layout`
// (none: the built-in positions), each no wider than its field.
std::vector<FieldBox> bill_field_boxes(const DraftView& record, const std::optional<FormLayout>& layout);

}  // namespace bank_draft
