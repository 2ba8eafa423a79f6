#include "totals.h"

#include "month_names.h"
#include "store/amount_format.h"
#include "store/database.h"

#include <cmath>

namespace bank_draft {

namespace {

constexpr TotalsColumn YEAR{"year", "hdr_year", 100, 80, CellAlign::center};
constexpr TotalsColumn MONTH{"month", "hdr_month", 150, 120, CellAlign::center};
constexpr TotalsColumn PAYEE{"payee", "hdr_payee", 200, 150, CellAlign::left};
constexpr TotalsColumn STATUS{"status", "hdr_status", 100, 80, CellAlign::center};
constexpr TotalsColumn TOTAL{"total", "hdr_total", 150, 100, CellAlign::right};

// Fixed SQL only; the grouping keys are read from the due date's characters.
constexpr const char* MONTHLY_SQL =
    "SELECT substr(due_date, 7, 4) AS y, substr(due_date, 4, 2) AS m, SUM(amount) "
    "FROM drafts WHERE length(due_date) = 10 "
    "GROUP BY y, m ORDER BY y DESC, m DESC";
constexpr const char* PAYEE_SQL =
    "SELECT substr(d.due_date, 7, 4) AS y, substr(d.due_date, 4, 2) AS m, p.payee_name, SUM(d.amount) "
    "FROM drafts d LEFT JOIN payees p ON d.payee_id = p.id WHERE length(d.due_date) = 10 "
    "GROUP BY y, m, p.payee_name ORDER BY y DESC, m DESC, p.payee_name ASC";
constexpr const char* STATUS_SQL =
    "SELECT substr(d.due_date, 7, 4) AS y, substr(d.due_date, 4, 2) AS m, p.payee_name, d.status, "
    "SUM(d.amount) "
    "FROM drafts d LEFT JOIN payees p ON d.payee_id = p.id WHERE length(d.due_date) = 10 "
    "GROUP BY y, m, p.payee_name, d.status "
    "ORDER BY y DESC, m DESC, p.payee_name ASC, d.status ASC";

}  // namespace

const std::vector<TotalsColumn>& totals_columns(TotalsKind kind)
{
    static const std::vector<TotalsColumn> monthly{YEAR, MONTH, TOTAL};
    static const std::vector<TotalsColumn> payee{YEAR, MONTH, PAYEE, TOTAL};
    static const std::vector<TotalsColumn> status{YEAR, MONTH, PAYEE, STATUS, TOTAL};
    switch (kind) {
    case TotalsKind::monthly: return monthly;
    case TotalsKind::payee_monthly: return payee;
    case TotalsKind::status_monthly: break;
    }
    return status;
}

std::vector<TotalsRow> query_totals(Connection& conn, TotalsKind kind)
{
    const char* sql = kind == TotalsKind::monthly         ? MONTHLY_SQL
                      : kind == TotalsKind::payee_monthly ? PAYEE_SQL
                                                          : STATUS_SQL;
    std::vector<TotalsRow> out;
    for (auto& r : conn.query(sql)) {
        TotalsRow row;
        row.year = value_text(r[0]);
        row.month = value_text(r[1]);
        std::size_t i = 2;
        if (kind != TotalsKind::monthly)
            row.payee = std::move(r[i++]);
        if (kind == TotalsKind::status_monthly)
            row.status = std::move(r[i++]);
        row.total = std::move(r[i]);
        out.push_back(std::move(row));
    }
    return out;
}

std::string total_text(const Value& sum)
{
    double v = value_number(sum);
    std::string text = fmt_amount(v, 3);
    // A sum that cancels out up to a rounding residue (0.1 + 0.2 - 0.3) must
    // not show as -0.000.
    if (v == 0.0 || fmt_amount(std::fabs(v), 3) == fmt_amount(0.0, 3))
        return fmt_amount(0.0, 3);
    return text;
}

std::vector<std::string> totals_row_cells(const TotalsRow& row, TotalsKind kind)
{
    std::vector<std::string> cells{row.year, month_label(row.month)};
    if (kind != TotalsKind::monthly)
        cells.push_back(value_text(row.payee));
    if (kind == TotalsKind::status_monthly)
        cells.push_back(value_text(row.status));
    cells.push_back(total_text(row.total));
    return cells;
}

}  // namespace bank_draft
