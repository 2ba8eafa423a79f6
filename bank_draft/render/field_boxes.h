#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bank_draft {

struct DraftView;
struct TextRun;

// A value's box on the bill, in millimetres from the bill's top-left corner.
struct FieldBox {
    std::string field;
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
};

// Where a line of `width_pt` drawn as `run` lies: from the top of its tallest
// letters to the bottom of its descenders.
FieldBox run_box(const TextRun& run, double width_pt);

// The boxes of the values of `record` as the bill draws them with the layout
// in use (or `own_layout`, a drawer's own, when given), each no wider than
// its field. Reads the layout afresh.
std::vector<FieldBox> bill_field_boxes(const DraftView& record,
                                       const std::optional<std::string>& own_layout = std::nullopt);

}  // namespace bank_draft
