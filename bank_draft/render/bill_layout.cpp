/*
 * Picks the layout file for a bill, a drawer's own before the program's, and loads it together
 * with the folder for its image.
 */
#include "bill_layout.h"

#include "app_paths.h"
#include "store/drawer_layout.h"

namespace bank_draft {

namespace {

BillLayout read_at(const std::string& path, const std::string& dir, std::optional<std::int64_t> drawer_id)
{
    LoadedLayout found = load_form_layout_at(path);
    return {path, dir, found.status, std::move(found.layout), std::move(found.reason), drawer_id};
}

}  // namespace

BillLayout program_bill_layout(const LayoutInUse& in_use) { return read_at(in_use.path, in_use.dir, std::nullopt); }

BillLayout drawer_bill_layout(Connection& conn, std::optional<std::int64_t> drawer_id, const LayoutInUse& in_use)
{
    // An own file is returned whatever its load status; a missing or bad one does not fall back to
    // the program's layout.
    if (drawer_id)
        if (const std::optional<std::string> own = drawer_layout(conn, *drawer_id))
            return read_at(*own, utf8_of(fs_path(*own).parent_path()), drawer_id);
    return program_bill_layout(in_use);
}

}  // namespace bank_draft
