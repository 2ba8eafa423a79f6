#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace bank_draft {

class Connection;

// A drawer's own layout file, for the form of the bank its account is at.
// The link lives in a table of its own, so the drawers table is as an
// earlier version wrote it.

// A layout inside the program's folder (the register's, `folder`) is stored
// relative to it, so that the folder can move (another drive, another
// machine) with its register; one elsewhere is stored as given. Reads take
// both forms and give full paths.
std::string stored_drawer_layout_path(const std::string& folder, const std::string& path);
std::string resolved_drawer_layout_path(const std::string& folder, const std::string& stored);

// The layout file of drawer `drawer_id` as a full path, or none.
std::optional<std::string> drawer_layout(Connection& conn, std::int64_t drawer_id);
// Links the drawer to `path`; an empty path removes the link.
void set_drawer_layout(Connection& conn, std::int64_t drawer_id, const std::string& path);
// The layout file of the drawer of draft `draft_id`, or none.
std::optional<std::string> draft_layout(Connection& conn, std::int64_t draft_id);

}  // namespace bank_draft
