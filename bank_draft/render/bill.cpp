/*
 * Joins a draft's stored record with the layout its drawer calls for.
 */
#include "bill.h"

#include "store/database.h"

namespace bank_draft {

std::optional<Bill> resolve_bill(Connection& conn, std::int64_t draft_id, const LayoutInUse& in_use)
{
    std::optional<DraftView> record = read_draft_view(conn, draft_id);
    if (!record)
        return std::nullopt;
    std::optional<std::int64_t> drawer_id;
    const auto rows = conn.query("SELECT drawer_id FROM drafts WHERE id = ?", {Value{draft_id}});
    // A NULL drawer_id is not an int64, so the id stays empty and the program's layout is chosen.
    if (!rows.empty())
        if (const auto* id = std::get_if<std::int64_t>(&rows.front().at(0)))
            drawer_id = *id;
    return Bill{std::move(*record), drawer_bill_layout(conn, drawer_id, in_use)};
}

}  // namespace bank_draft
