#pragma once

#include "bill_layout.h"
#include "layout_status.h"

#include <optional>
#include <string>

namespace bank_draft {

// The status-bar text for a layout status with the layout's path: the chosen
// layout for "ok", the missing or unusable one otherwise.
std::string layout_status_text(LayoutStatus status, const std::string& path);

// The layout file at `path` (UTF-8) as the program's layout: the file and its
// folder. Throws read_form_layout's Error when the file is not usable; the
// caller keeps the layout it had and records nothing.
LayoutInUse choose_layout_file(const std::string& path);

// The once-only layout warning of a run: the first composition that finds the
// layout missing or unusable warns; later ones, and every one after a layout
// was chosen, stay silent.
class LayoutWarning {
public:
    // The warning text for a composition that found `status` at `path`, or none.
    std::optional<std::string> after_composition(LayoutStatus status, const std::string& path);
    // A layout was chosen: no warning for the rest of the run.
    void silence() { given_ = true; }
    bool given() const { return given_; }

private:
    bool given_ = false;
};

}  // namespace bank_draft
