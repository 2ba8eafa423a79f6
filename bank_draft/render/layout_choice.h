#pragma once

#include <optional>
#include <string>

namespace bank_draft {

// The status-bar text for a layout status with the layout's path: the chosen
// layout for "ok", the missing or unusable one otherwise.
std::string layout_status_text(const std::string& status, const std::string& path);

// Makes the layout file at `path` (UTF-8) the one in use: LAYOUT_PATH, its
// folder as LAYOUT_DIR, and the status "ok". A file read_form_layout refuses
// changes nothing but the status, which becomes "bad", and its Error passes on.
void choose_layout_file(const std::string& path);

// The once-only layout warning of a run: the first composition that finds the
// layout missing or unusable warns; later ones, and every one after a layout
// was chosen, stay silent.
class LayoutWarning {
public:
    // The warning text for a composition that found `layout_status`, or none.
    std::optional<std::string> after_composition(const std::string& layout_status);
    // A layout was chosen: no warning for the rest of the run.
    void silence() { given_ = true; }
    bool given() const { return given_; }

private:
    bool given_ = false;
};

}  // namespace bank_draft
