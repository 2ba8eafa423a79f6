#include "draft_list_query.h"

#include "store/amount_format.h"
#include "store/database.h"
#include "store/text_format.h"

namespace bank_draft {
namespace {

constexpr std::string_view kListSelect =
    "SELECT d.id, d.serial, d.date, d.due_date, p.payee_name, d.amount, dr.currency, "
    "dr.bank_name, dr.drawer_name, d.invoice_number, d.invoice_date, d.status "
    "FROM drafts d "
    "LEFT JOIN payees p ON d.payee_id = p.id "
    "LEFT JOIN drawers dr ON d.drawer_id = dr.id ";

constexpr std::string_view kSearchWhere =
    "WHERE p.payee_name LIKE ? OR d.serial LIKE ? OR dr.bank_name LIKE ? "
    "OR dr.drawer_name LIKE ? OR d.serial LIKE ? OR d.invoice_number LIKE ? "
    "OR d.due_date LIKE ? ";

constexpr std::string_view kOrder = "ORDER BY d.id DESC";

constexpr int kSearchTests = 7;

}  // namespace

std::vector<DraftListRow> query_draft_list(Connection& conn, std::string_view search)
{
    const std::string text = trimmed(search);
    std::string sql(kListSelect);
    if (!text.empty())
        sql += kSearchWhere;
    sql += kOrder;

    Statement st = conn.prepare(sql);
    if (!text.empty()) {
        const Value pattern = "%" + text + "%";
        for (int i = 1; i <= kSearchTests; ++i)
            st.bind(i, pattern);
    }

    std::vector<DraftListRow> rows;
    while (st.step()) {
        DraftListRow& row = rows.emplace_back();
        // d.id is the INTEGER PRIMARY KEY: never null, always an integer.
        row.id = std::get<std::int64_t>(st.column(0));
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            const Value v = st.column(static_cast<int>(c + 1));
            // value_number reads a null or a non-numeric text as 0: an empty cell.
            row.cells[c] = c == kAmount ? amount_cell_text(value_number(v)) : value_text(v);
        }
    }
    return rows;
}

std::vector<DraftListRow> load_draft_list(std::string_view search)
{
    Connection conn;
    return query_draft_list(conn, search);
}

}  // namespace bank_draft
