#pragma once

#include "render/bill_size.h"

#include "form_layout.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bank_draft {

struct DraftView;

inline constexpr double PT_PER_MM = 72.0 / 25.4;
inline constexpr double BILL_PDF_WIDTH_PT = BILL_PDF_WIDTH_MM * PT_PER_MM;    // 496.063
inline constexpr double BILL_PDF_HEIGHT_PT = BILL_PDF_HEIGHT_MM * PT_PER_MM;  // 325.984

// One line of text on the bill: baseline start in points from the bottom-left.
struct TextRun {
    std::string text;
    double x_pt = 0.0;
    double y_pt = 0.0;
    bool bold = true;
    double size = 9.0;
};

// The texts of `record` at the layout's placements, in file order, or at the
// built-in positions when `layout` is none or an empty object. Empty texts
// are left out.
std::vector<TextRun> bill_text_runs(const DraftView& record, const std::optional<FormLayout>& layout);

// The background file a composition with background draws: the layout's
// image, or form_scan.png without a layout, resolved against LAYOUT_DIR. None
// when a layout names no usable image.
std::optional<std::string> background_path(const std::optional<FormLayout>& layout);

// The once-only layout warning: the composition reads and sets `*warned` and
// hands the status-bar text to `show`.
struct LayoutWarning {
    bool* warned = nullptr;
    std::function<void(const std::string&)> show;
};

// Composes the bill of `record` into a new temporary PDF and returns its path,
// which the caller deletes. Reads the layout afresh (refreshing LAYOUT_STATUS).
// Throws Error when the background image exists but cannot be read, or the
// file cannot be written; no file is left behind then.
std::string compose_bill(const DraftView& record, bool show_bg, const LayoutWarning& warning);

}  // namespace bank_draft
