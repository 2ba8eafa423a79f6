#include "drawer_layout.h"

#include "database.h"

namespace bank_draft {

namespace {

std::optional<std::string> first_text(const std::vector<Row>& rows)
{
    if (rows.empty())
        return std::nullopt;
    std::string path = value_text(rows.front().at(0));
    if (path.empty())
        return std::nullopt;
    return path;
}

}  // namespace

std::optional<std::string> drawer_layout(Connection& conn, std::int64_t drawer_id)
{
    return first_text(conn.query("SELECT layout_path FROM drawer_layouts WHERE drawer_id = ?", {drawer_id}));
}

void set_drawer_layout(Connection& conn, std::int64_t drawer_id, const std::string& path)
{
    if (path.empty())
        conn.execute("DELETE FROM drawer_layouts WHERE drawer_id = ?", {drawer_id});
    else
        conn.execute("INSERT INTO drawer_layouts (drawer_id, layout_path) VALUES (?1, ?2) "
                     "ON CONFLICT (drawer_id) DO UPDATE SET layout_path = excluded.layout_path",
                     {drawer_id, path});
}

std::optional<std::string> draft_layout(Connection& conn, std::int64_t draft_id)
{
    return first_text(conn.query("SELECT l.layout_path FROM drafts d JOIN drawer_layouts l ON l.drawer_id = d.drawer_id "
                                 "WHERE d.id = ?",
                                 {draft_id}));
}

}  // namespace bank_draft
