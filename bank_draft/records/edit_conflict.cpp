#include "edit_conflict.h"

#include "store/database.h"
#include "translations.h"

namespace bank_draft {

int update_row(const std::string& db_path, std::string_view table, const std::string& sets, std::vector<Value> params,
               std::int64_t id, RowVersion* read_at, std::string_view changed_key, std::string_view deleted_key)
{
    const std::string update = "UPDATE " + std::string(table) + " SET " + sets + " WHERE id = ?";
    params.emplace_back(id);
    Connection conn(db_path);
    // A server gives the version with the row: an edit that has none opened
    // a row already gone, and would otherwise close as if it had saved.
    if (read_at && !*read_at && conn.is_server())
        throw EditConflict(t(deleted_key), EditConflict::Cause::deleted);
    Transaction tx(conn);
    if (!read_at || !*read_at) {
        const int n = conn.execute(update, params);
        tx.commit();
        return n;
    }
    // The server counts row_version up on every save, whoever makes it: a
    // row still at the version read is one nobody saved since.
    params.emplace_back(**read_at);
    auto rows = conn.query(update + " AND row_version = ? RETURNING row_version", params);
    if (rows.empty()) {
        const bool still_there = !conn.query("SELECT 1 FROM " + std::string(table) + " WHERE id = ?", {id}).empty();
        throw EditConflict(t(still_there ? changed_key : deleted_key),
                           still_there ? EditConflict::Cause::changed : EditConflict::Cause::deleted);
    }
    tx.commit();
    *read_at = static_cast<std::int64_t>(value_number(rows.front().at(0)));
    return 1;
}

}  // namespace bank_draft
