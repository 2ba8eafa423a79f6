#pragma once

#include <optional>
#include <string>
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
};

// The parsed form layout file.
struct FormLayout {
    bool has_members = false;           // false for an empty JSON object
    std::optional<std::string> image;   // the "image" member when it is a text
    std::vector<FieldPlacement> fields; // in file order
};

// Parses and tests the layout at `path`. Throws Error with a readable reason
// when the file cannot be read, is not JSON (a byte-order mark included), is
// not an object, has a "fields" that is not an object, or has an entry that
// cannot be placed.
FormLayout read_form_layout(const std::string& path);

// Reads LAYOUT_PATH afresh and sets LAYOUT_STATUS: "missing" when nothing is
// there, "bad" when read_form_layout refuses it, "ok" otherwise.
std::optional<FormLayout> load_form_layout();

}  // namespace bank_draft
