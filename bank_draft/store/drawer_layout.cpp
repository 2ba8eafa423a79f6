/*
 * Keeps the link between a drawer and its layout file, and converts the path on the way in and
 * out. Writing shortens a path inside the program's folder to a relative one; reading joins it to
 * the folder in use at that moment. Both conversions work on the text of the paths alone, so the
 * file need not exist and symbolic links are not followed.
 */
#include "drawer_layout.h"

#include "database.h"

#include "app_paths.h"

#include <filesystem>

namespace bank_draft {

namespace {

std::filesystem::path app_folder(const std::string& folder)
{
    std::filesystem::path dir = fs_path(folder).lexically_normal();
    // A root such as "/" has no filename either, and is left as it is.
    if (!dir.has_filename() && dir.has_parent_path() && dir != dir.root_path())
        dir = dir.parent_path();  // "/opt/velmora/" as "/opt/velmora"
    return dir;
}

// The folder of the register the connection is open on: the program's. A
// register on a server has none; each clerk's program folder stands for it,
// so that a form kept in it is found on every clerk's computer.
std::string register_folder(const Connection& conn)
{
    if (conn.is_server())
        return APP_DIR;
    return utf8_of(fs_path(conn.path()).parent_path());
}

// No row and an empty path both mean no layout, so callers have one case to handle.
std::optional<std::string> first_text(const std::string& folder, const std::vector<Row>& rows)
{
    if (rows.empty())
        return std::nullopt;
    std::string path = value_text(rows.front().at(0));
    if (path.empty())
        return std::nullopt;
    return resolved_drawer_layout_path(folder, path);
}

}  // namespace

std::string stored_drawer_layout_path(const std::string& folder, const std::string& path)
{
    const std::filesystem::path p = fs_path(path).lexically_normal();
    if (!p.is_absolute())
        return path;
    const std::filesystem::path rel = p.lexically_relative(app_folder(folder));
    // With folder "/opt/app", "/opt/app/forms/a.json" becomes "forms/a.json", while "/opt/b.json"
    // gives "../b.json", lies outside and is kept as given. An empty result means no relative path
    // exists, as between two Windows drives.
    if (rel.empty() || *rel.begin() == ".." || rel == ".")
        return path;
    const std::u8string name = rel.generic_u8string();  // the same on every system
    return std::string(name.begin(), name.end());
}

std::string resolved_drawer_layout_path(const std::string& folder, const std::string& stored)
{
    const std::filesystem::path p = fs_path(stored);
    // Empty text must stay empty: joined to the folder, it would name the folder itself.
    if (p.is_absolute() || stored.empty())
        return stored;
    return utf8_of((app_folder(folder) / p).lexically_normal());
}

std::optional<std::string> drawer_layout(Connection& conn, std::int64_t drawer_id)
{
    return first_text(register_folder(conn),
                      conn.query("SELECT layout_path FROM drawer_layouts WHERE drawer_id = ?", {drawer_id}));
}

void set_drawer_layout(Connection& conn, std::int64_t drawer_id, const std::string& path)
{
    // Removing a link that does not exist changes nothing and is no error.
    if (path.empty())
        conn.execute("DELETE FROM drawer_layouts WHERE drawer_id = ?", {drawer_id});
    else
        conn.execute("INSERT INTO drawer_layouts (drawer_id, layout_path) VALUES (?1, ?2) "
                     "ON CONFLICT (drawer_id) DO UPDATE SET layout_path = excluded.layout_path",
                     {drawer_id, stored_drawer_layout_path(register_folder(conn), path)});
}

std::optional<std::string> draft_layout(Connection& conn, std::int64_t draft_id)
{
    // The inner join yields no row for an unknown draft, a draft without a drawer or a drawer
    // without a link, so each of them reads as none.
    return first_text(register_folder(conn),
                      conn.query("SELECT l.layout_path FROM drafts d JOIN drawer_layouts l ON l.drawer_id = d.drawer_id "
                                 "WHERE d.id = ?",
                                 {draft_id}));
}

}  // namespace bank_draft
