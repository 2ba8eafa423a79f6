/*
 * Reads one draft with its payee and drawer into a flat record whose fields are looked up by name.
 * The select list, KEYS and the value array share one order and are matched by position alone, so
 * a new column must go to the same place in each.
 */
#include "draft_view.h"

#include "database.h"

namespace bank_draft {

// LEFT JOIN keeps a draft whose payee or drawer row is missing; the columns of that side are then
// NULL.
const char* const DRAFT_VIEW_SELECT =
    "SELECT d.id, d.serial, d.date, d.due_date, p.payee_name, p.address, d.amount, "
    "dr.currency, dr.bank_name, dr.bank_address, dr.account_number, dr.drawer_name, "
    "dr.address, dr.location, d.purpose, d.status, d.created_at, d.updated_at, "
    "d.invoice_date, d.invoice_number, d.observation "
    "FROM drafts d LEFT JOIN payees p ON d.payee_id = p.id "
    "LEFT JOIN drawers dr ON d.drawer_id = dr.id";

std::optional<std::size_t> DraftView::index_of(std::string_view key)
{
    for (std::size_t i = 0; i < KEYS.size(); ++i)
        if (KEYS[i] == key)
            return i;
    return std::nullopt;
}

const Value& DraftView::get(std::string_view key) const
{
    // Static, so the reference returned for an unknown key outlives the call.
    static const Value none;
    auto i = index_of(key);
    return i ? values[*i] : none;
}

void DraftView::set(std::string_view key, Value value)
{
    if (auto i = index_of(key))
        values[*i] = std::move(value);
}

std::string DraftView::text(std::string_view key) const { return value_text(get(key)); }

double DraftView::amount() const { return value_number(get("amount")); }

namespace {

DraftView from_row(Row&& row)
{
    DraftView v;
    for (std::size_t i = 0; i < v.values.size() && i < row.size(); ++i)
        v.values[i] = std::move(row[i]);
    return v;
}

}  // namespace

std::optional<DraftView> read_draft_view(Connection& conn, std::int64_t id)
{
    auto rows = conn.query(std::string(DRAFT_VIEW_SELECT) + " WHERE d.id = ?", {Value{id}});
    if (rows.empty())
        return std::nullopt;
    return from_row(std::move(rows.front()));
}

}  // namespace bank_draft
