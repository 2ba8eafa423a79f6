#pragma once

#include "form_layout.h"
#include "layout_status.h"

#include <cstdint>
#include <optional>
#include <string>

namespace bank_draft {

class Connection;

// The program's layout as the shell keeps it: the file, and the folder its
// image is resolved against.
struct LayoutInUse {
    std::string path;
    std::string dir;
};

// The layout one bill is made with, read once: a drawer's own file (for the
// form of its bank) or the program's layout.
struct BillLayout {
    std::string path;
    std::string dir;  // what the layout's image is resolved against
    LayoutStatus status = LayoutStatus::missing;
    std::optional<FormLayout> layout;  // none: the built-in positions
    std::string reason;                // why a "bad" file was refused
    // The drawer whose own layout this is; none for the program's layout.
    std::optional<std::int64_t> drawer_id;

    bool own() const { return drawer_id.has_value(); }
};

// The program's layout, read now.
BillLayout program_bill_layout(const LayoutInUse& in_use);

// The layout of a bill drawn by `drawer_id`: the drawer's own file when it has
// one (its image resolved against its own folder), else the program's layout.
BillLayout drawer_bill_layout(Connection& conn, std::optional<std::int64_t> drawer_id, const LayoutInUse& in_use);

}  // namespace bank_draft
