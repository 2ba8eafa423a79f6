#pragma once

#include "cells.h"
#include "layout_status.h"
#include "render/bill_size.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bank_draft {

// The name of the background scan used when no layout names one.
inline constexpr const char* DEFAULT_FORM_SCAN = "form_scan.png";

// One entry of the layout's "fields": where and how a value is printed.
struct FieldPlacement {
    std::string key;    // field key, possibly with a trailing "_2"
    double x_mm = 0.0;  // from the left edge of the form
    double y_mm = 0.0;  // from the top edge down to the baseline
    double size = 9.0;  // points
    bool bold = true;
    // A wider text is drawn smaller, down to 5 pt, then cut; none: no limit.
    std::optional<double> max_width_mm;
    // One character to a pre-printed box; x_mm is then the first box's left
    // edge, and max_width_mm does not apply.
    std::optional<CellSpec> cells = std::nullopt;

    bool operator==(const FieldPlacement&) const = default;
};

// What a layout may hold: a page of 175 x 115 mm shows nothing beyond a
// metre from its corner, and the PDF writer draws sizes of 1 to 600 pt.
inline constexpr double LAYOUT_MAX_MM = 1000.0;
inline constexpr double LAYOUT_MIN_SIZE = 1.0;
inline constexpr double LAYOUT_MAX_SIZE = 600.0;

// The parsed form layout file.
struct FormLayout {
    bool has_members = false;           // false for an empty JSON object
    std::optional<std::string> image;   // the "image" member when it is a text
    std::vector<FieldPlacement> fields; // in file order
    std::optional<SheetSize> sheet_mm = std::nullopt;  // none: the 175 x 115 mm bill
};

// The sheet a layout is made for: its "sheet_mm", else the bill's size.
// Everything that sizes a page, a preview or a paper asks here.
SheetSize layout_sheet(const std::optional<FormLayout>& layout);

// Throw Error naming the member when a value is one the reader refuses: a
// row of cells (count 1 to 64, pitch 1 to 30 mm, groups adding up to the
// count, no negative gap) or a sheet size (50 to 400 mm each way).
void check_cells(const std::string& key, const CellSpec& cells);
void check_sheet(const SheetSize& sheet);

// Every key a layout places a value for: the record's fields but the
// bookkeeping ones, amount_words, and each of them again with "_2".
const std::vector<std::string>& layout_field_keys();
// Whether `key` is one of them.
bool is_layout_field_key(std::string_view key);

// Parses and tests the layout at `path`. Throws Error with a readable reason
// when the file cannot be read, is not JSON (a byte-order mark included), is
// not an object, has a "fields" that is not an object, has an entry that
// cannot be placed (not an object, a member that is not a number, a position
// or width beyond LAYOUT_MAX_MM, a size outside 1 to 600 pt), or has members
// but places none of the bill's fields (any JSON file would otherwise pass
// for a layout and print a blank bill). An empty object stays usable: it
// stands for the built-in positions.
FormLayout read_form_layout(const std::string& path);
// The same for the text of a layout file.
FormLayout parse_form_layout(const std::string& text);

// A layout file as found at its path: the parsed layout when usable, the
// status, and for a refused file the reason read_form_layout gave.
struct LoadedLayout {
    std::optional<FormLayout> layout;
    LayoutStatus status = LayoutStatus::missing;
    std::string reason;
};

// Reads the layout at `path`: "missing" when nothing is there, "bad" when
// read_form_layout refuses it, "ok" otherwise. Touches no global.
LoadedLayout load_form_layout_at(const std::string& path);

}  // namespace bank_draft
