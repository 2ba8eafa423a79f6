#pragma once

#include "bill_layout.h"
#include "errors.h"
#include "form_layout.h"
#include "render/bill_size.h"
#include "rgb_image.h"
#include "temp_file.h"

#include <optional>
#include <string>
#include <vector>

namespace bank_draft {

struct DraftView;

// One line of text on the bill: baseline start in points from the bottom-left.
struct TextRun {
    std::string text;
    double x_pt = 0.0;
    double y_pt = 0.0;
    bool bold = true;
    double size = 9.0;
    std::string field;          // the layout key that placed it
    double max_width_pt = 0.0;  // 0: no limit
    // One character to a box, the first box's left edge at x_pt.
    std::optional<CellSpec> cells = std::nullopt;
};

// The smallest size a text is shrunk to before it is cut.
inline constexpr double MIN_FIT_SIZE = 5.0;

// A value that the bill cannot show as the register holds it.
struct BillProblem {
    std::string field;
    std::string message;  // in the catalogue's language, naming the field
};

// The texts of `record` at the layout's placements, on the layout's sheet, in file order, or at the
// built-in positions when `layout` is none or an empty object. Empty texts
// are left out.
std::vector<TextRun> bill_text_runs(const DraftView& record, const std::optional<FormLayout>& layout);

// The built-in positions as layout placements, in drawing order; a value
// drawn a second time has its key with "_2".
std::vector<FieldPlacement> builtin_placements();

// The background file a composition with background draws: the layout's
// image, or form_scan.png without a layout, resolved against `layout_dir`.
// None when a layout names no usable image.
std::optional<std::string> background_path(const std::optional<FormLayout>& layout, const std::string& layout_dir);

// Composes the bill of `record` with `layout` (read beforehand, see
// bill_layout.h) into a new temporary PDF. With `show_bg`, the layout's
// background image is drawn beneath when it exists. Throws Error when no
// temporary file can be made, when the background image exists but cannot be
// read, or when the file cannot be written; no file is left behind then.
// A text wider than its field's max_width_pt is drawn smaller, down to
// MIN_FIT_SIZE, then cut with an ellipsis. A cut text, or characters that no
// installed font has, are problems: with `problems` the page is composed and
// they are listed there (the previews show them); without, the composition
// refuses with an Error that names them (printing).
TempFile compose_bill(const DraftView& record, const BillLayout& layout, bool show_bg,
                      std::vector<BillProblem>* problems = nullptr);

// The bill of `record` with its background, rasterised at `dpi`: the same
// pixels as rendering compose_bill's file, without a file. Reads the
// background afresh and throws as compose_bill does.
RgbImage render_bill(const DraftView& record, const BillLayout& layout, double dpi,
                     std::vector<BillProblem>* problems = nullptr);

}  // namespace bank_draft
