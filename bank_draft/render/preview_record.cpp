/*
 * Reads one draft with its payee and drawer in a single query and turns the row into a
 * `DraftView`, pairing columns with keys by position.
 */
#include "preview_record.h"

#include "app_paths.h"
#include "store/database.h"

#include <string_view>

namespace bank_draft {

namespace {

// Must list the keys in the order in which `PANE_SELECT` names its columns: the two address
// columns differ only by their place.
constexpr std::string_view PANE_KEYS[] = {
    "serial",         "date",      "due_date",     "payee_name",  "payee_address", "amount",
    "currency",       "bank_name", "bank_address", "account_number", "drawer_name", "drawer_address",
    "location",       "purpose",   "status",       "invoice_date", "invoice_number", "observation"};

// Left joins keep a draft whose payee or drawer is absent; those columns then come back null.
constexpr const char* PANE_SELECT =
    "SELECT d.serial, d.date, d.due_date, p.payee_name, p.address, d.amount, dr.currency, dr.bank_name, "
    "dr.bank_address, dr.account_number, dr.drawer_name, dr.address, dr.location, d.purpose, d.status, "
    "d.invoice_date, d.invoice_number, d.observation "
    "FROM drafts d LEFT JOIN payees p ON d.payee_id = p.id LEFT JOIN drawers dr ON d.drawer_id = dr.id "
    "WHERE d.id = ?";

}  // namespace

std::optional<DraftView> read_pane_record(std::int64_t draft_id)
{
    Connection conn(DB_PATH);
    auto rows = conn.query(PANE_SELECT, {Value{draft_id}});
    if (rows.empty())
        return std::nullopt;
    const Row& row = rows.front();
    DraftView record;
    for (std::size_t i = 0; i < std::size(PANE_KEYS); ++i) {
        std::string_view key = PANE_KEYS[i];
        Value v = i < row.size() ? row[i] : Value{};
        // A null amount stays null, so that it can be told from a text; other nulls become empty
        // strings, which the currency default below relies on.
        if (key != "amount" && is_null(v))
            v = std::string();
        record.set(key, std::move(v));
    }
    if (record.text("currency").empty())
        record.set("currency", std::string("TND"));
    return record;
}

}  // namespace bank_draft
