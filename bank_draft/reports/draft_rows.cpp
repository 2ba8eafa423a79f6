/*
 * Reads drafts by ascending id, off one running statement or in pages, where the last id seen
 * starts the next query.
 */
#include "draft_rows.h"

#include "store/draft_view.h"

#include <string>

namespace bank_draft {

OneStateRead::OneStateRead(Connection& conn) : tx_(conn)
{
    // PostgreSQL refuses to change the isolation level once the transaction has run a query.
    if (conn.is_server())
        conn.execute("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
}

DraftRows::DraftRows(Connection& conn) : conn_(conn), paged_(conn.is_server())
{
    if (!paged_)
        scan_.emplace(conn_, std::string(DRAFT_VIEW_SELECT) + " ORDER BY d.id");
}

bool DraftRows::next()
{
    if (!paged_)
        return scan_->next();
    for (;;) {
        if (scan_) {
            if (scan_->next()) {
                ++in_page_;
                last_id_ = scan_->integer(0).value_or(last_id_);
                return true;
            }
            // With exactly PAGE drafts the first page is full, so a second query runs, finds no
            // row and ends here.
            if (in_page_ < PAGE)
                return false;  // a short page is the last
        }
        static const std::string sql =
            std::string(DRAFT_VIEW_SELECT) + " WHERE d.id > ? ORDER BY d.id LIMIT " + std::to_string(PAGE);
        scan_.reset();
        scan_.emplace(conn_, sql, std::vector<Value>{Value{last_id_}});
        in_page_ = 0;
    }
}

}  // namespace bank_draft
