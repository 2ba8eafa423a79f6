#pragma once

#include "errors.h"
#include "render/bill_size.h"
#include "form_layout.h"
#include "rgb_image.h"
#include "temp_file.h"

#include <optional>
#include <string>
#include <utility>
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
};

// The smallest size a text is shrunk to before it is cut.
inline constexpr double MIN_FIT_SIZE = 5.0;

// A value that the bill cannot show as the register holds it.
struct BillProblem {
    std::string field;
    std::string message;  // in LANG, naming the field
};

// The texts of `record` at the layout's placements, in file order, or at the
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

// A composed bill: the temporary PDF, removed with this object unless
// released, and the layout file it read with the status it found there.
struct ComposedBill {
    TempFile pdf;
    std::string layout_status;
    std::string layout_path;
};

// A composition that failed after it had read the layout, with the status it
// found: the once-only warning is still due.
class CompositionError : public Error {
public:
    CompositionError(const std::string& message, std::string status, std::string path)
        : Error(message), layout_status(std::move(status)), layout_path(std::move(path)) {}
    std::string layout_status;
    std::string layout_path;
};

// Composes the bill of `record` into a new temporary PDF. Reads the layout
// afresh: `own_layout` when given (a drawer's own; its image resolved against
// its folder, a missing or unusable file handled as at LAYOUT_PATH), else
// LAYOUT_PATH, refreshing LAYOUT_STATUS. Throws Error when no temporary file can
// be made, and CompositionError when the background image exists but cannot
// be read or the file cannot be written; no file is left behind then.
// A text wider than its field's max_width_pt is drawn smaller, down to
// MIN_FIT_SIZE, then cut with an ellipsis. A cut text, or characters that no
// installed font has, are problems: with `problems` the page is composed and
// they are listed there (the previews show them); without, the composition
// refuses with a CompositionError that names them (printing).
ComposedBill compose_bill(const DraftView& record, bool show_bg, std::vector<BillProblem>* problems = nullptr,
                          const std::optional<std::string>& own_layout = std::nullopt);

// A bill drawn for a preview, and the layout status its composition found.
struct RenderedBill {
    RgbImage page;
    std::string layout_status;
    std::string layout_path;
};

// The bill of `record` with its background, rasterised at `dpi`: the same
// pixels as rendering compose_bill's file, without a file. Reads the layout
// and the background afresh and throws as compose_bill does.
RenderedBill render_bill(const DraftView& record, double dpi, std::vector<BillProblem>* problems = nullptr,
                         const std::optional<std::string>& own_layout = std::nullopt);

}  // namespace bank_draft
