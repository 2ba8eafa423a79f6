/*
 * Builds the rows of the totals tables and the text of their cells. Both query_totals overloads
 * run scan_totals, one over all drafts on the caller's connection, the other once per share of ids
 * through sum_in_parts; totals_rows then turns the grouped sums into sorted rows. Groups are keyed
 * by the five field positions below, which the scan, the sort order and the row building must
 * agree on. totals_columns sets which columns a table has, and totals_cell finds a cell's content
 * by the column's id.
 */
#include "totals.h"

#include "due_date_parts.h"
#include "group_codes.h"
#include "translations.h"
#include "group_sums.h"
#include "month_names.h"
#include "report_parts.h"
#include "store/row_scan.h"
#include "store/amount_format.h"

#include <cmath>

namespace bank_draft {

namespace {

// totals_cell compares these ids as text; one it does not know is shown as the total.
constexpr TotalsColumn YEAR{"year", "hdr_year", 100, 80, CellAlign::center};
constexpr TotalsColumn MONTH{"month", "hdr_month", 150, 120, CellAlign::center};
constexpr TotalsColumn PAYEE{"payee", "hdr_payee", 200, 150, CellAlign::left};
constexpr TotalsColumn STATUS{"status", "hdr_status", 100, 80, CellAlign::center};
constexpr TotalsColumn CURRENCY{"currency", "hdr_currency", 80, 60, CellAlign::center};
constexpr TotalsColumn TOTAL{"total", "hdr_total", 150, 100, CellAlign::right};

// A missing text becomes the same empty Value that a table without currencies holds in its
// currency column.
Value value_of(std::optional<std::string>&& s) { return s ? Value{std::move(*s)} : Value{}; }

}  // namespace

// The lists are built once and live as long as the program, so callers may keep the reference.
const std::vector<TotalsColumn>& totals_columns(TotalsKind kind, bool currency)
{
    static const std::vector<TotalsColumn> monthly{YEAR, MONTH, TOTAL};
    static const std::vector<TotalsColumn> payee{YEAR, MONTH, PAYEE, TOTAL};
    static const std::vector<TotalsColumn> status{YEAR, MONTH, PAYEE, STATUS, TOTAL};
    static const std::vector<TotalsColumn> monthly_currency{YEAR, MONTH, CURRENCY, TOTAL};
    static const std::vector<TotalsColumn> payee_currency{YEAR, MONTH, PAYEE, CURRENCY, TOTAL};
    static const std::vector<TotalsColumn> status_currency{YEAR, MONTH, PAYEE, STATUS, CURRENCY, TOTAL};
    switch (kind) {
        case TotalsKind::monthly:
            return currency ? monthly_currency : monthly;
        case TotalsKind::payee_monthly:
            return currency ? payee_currency : payee;
        case TotalsKind::status_monthly:
            break;
    }
    return currency ? status_currency : status;
}

// The first row speaks for all, because totals_rows decides once per table whether to fill the
// currency. An empty table counts as having none.
bool rows_by_currency(const std::vector<TotalsRow>& rows) { return !rows.empty() && !is_null(rows.front().currency); }

namespace {

// Positions in GroupSums' key, all five of them used. Their order is also the sort order in
// totals_rows, whose flags must be moved along with them.
constexpr std::size_t YEAR_FIELD = 0, MONTH_FIELD = 1, PAYEE_FIELD = 2, STATUS_FIELD = 3, CURRENCY_FIELD = 4;

}  // namespace

namespace {

// One share of the drafts into `sums`: the scan every totals table runs.
void scan_totals(Connection& conn, const std::optional<IdRange>& range, TotalsKind kind, const ReportFilter& filter,
                 GroupSums& sums, std::int64_t& left_out)
{
    const bool by_payee = kind != TotalsKind::monthly;
    const bool by_status = kind == TotalsKind::status_monthly;
    // Payee and status codes are numbers given out by this very `sums` and mean nothing in another
    // share's.
    std::optional<PayeeCodes> payees;
    if (by_payee)
        payees.emplace(conn, sums, PAYEE_FIELD);
    StatusCodes statuses(sums, STATUS_FIELD);
    // GroupSums keeps code 0 for a missing text, so an unused field is the same in every key and
    // splits no group.
    const std::uint32_t none = 0;  // a field the table does not group by
    // The monthly table reads two columns: each more is a cost on every draft.
    const int own = by_status ? 4 : by_payee ? 3 : 2;
    const char* columns = by_status ? "due_date, amount, payee_id, status"
                          : by_payee ? "due_date, amount, payee_id"
                                     : "due_date, amount";
    // `own` must equal the number of columns listed above, since the scope's columns start at that
    // index: 3 for the payee table.
    ReportScope scope(conn, filter, true, own);
    RowScan scan(conn, std::string("SELECT ") + columns + scope.columns() + " FROM drafts" + range_clause(range),
                 range_params(range));
    DueDateParts due(conn);
    while (scan.next()) {
        // The filter comes before the amount, so that left_out counts only drafts the table would
        // otherwise have included.
        if (!due.read(scan, 0) || !scope.keeps(scan))
            continue;
        const double amount = scan.amount(1);
        if (std::isnan(amount)) {
            ++left_out;
            continue;
        }
        // In a monthly table without currencies, a first draft of 2024 and month 03 gets {1, 1, 0,
        // 0, 0}, and a next one of month 04 gets {1, 2, 0, 0, 0}.
        sums.add({sums.code(YEAR_FIELD, due.year()), sums.code(MONTH_FIELD, due.month()),
                  by_payee ? payees->of(scan.integer(2)) : none, by_status ? statuses.of(scan.opt_text(3)) : none,
                  scope.by_currency() ? sums.code(CURRENCY_FIELD, scope.currency(scan)) : none},
                 amount);
    }
}

std::vector<TotalsRow> totals_rows(GroupSums&& sums)
{
    // Newest month first; then payee, status and currency in byte order, a missing one first.
    auto groups = std::move(sums).sorted({true, true, false, false, false});
    // Drawers of several currencies whose drafts all share one: nothing to
    // keep apart. (Without several currencies among the drawers no group has one.)
    bool several = false;
    // This has to finish before the loop below, which moves the texts out of the keys, the first
    // group's included.
    for (const auto& g : groups)
        several = several || g.key[CURRENCY_FIELD] != groups.front().key[CURRENCY_FIELD];
    std::vector<TotalsRow> out;
    out.reserve(groups.size());
    // Year and month are taken without a test: scan_totals has to give every group both.
    for (auto& g : groups)
        out.push_back({std::move(*g.key[0]), std::move(*g.key[1]), value_of(std::move(g.key[2])),
                       value_of(std::move(g.key[3])), Value{g.sum},
                       several ? value_of(std::move(g.key[CURRENCY_FIELD])) : Value{}});
    return out;
}

}  // namespace

// `counts` may be null. It is set only after the scan has succeeded, so an exception leaves it as
// it was.
std::vector<TotalsRow> query_totals(Connection& conn, TotalsKind kind, const ReportFilter& filter, ReportCounts* counts)
{
    GroupSums sums;
    std::int64_t left_out = 0;
    scan_totals(conn, std::nullopt, kind, filter, sums, left_out);
    if (counts)
        counts->left_out = left_out;
    return totals_rows(std::move(sums));
}

std::vector<TotalsRow> query_totals(const ReportSource& source, TotalsKind kind, const ReportFilter& filter,
                                    ReportCounts* counts)
{
    std::int64_t left_out = 0;
    // Holding `filter` by reference is sound because sum_in_parts joins its threads before it
    // returns. Each call fills its share's own `part` and `n`, so no lock is needed.
    auto sums = sum_in_parts(
        source,
        [kind, &filter](Connection& conn, const std::optional<IdRange>& range, GroupSums& part, std::int64_t& n) {
            scan_totals(conn, range, kind, filter, part, n);
        },
        left_out);
    if (counts)
        counts->left_out = left_out;
    return totals_rows(std::move(sums));
}

std::string total_text(const Value& sum)
{
    double v = value_number(sum);
    // Zero is recognised by the formatted text, with the same rounding as the display: -0.0004
    // becomes plain zero, while -0.0006 keeps its sign and shows as a thousandth.
    std::string text = fmt_amount(v, 3, language());
    // A sum that cancels out up to a rounding residue (0.1 + 0.2 - 0.3) must
    // not show as -0.000.
    if (v == 0.0 || fmt_amount(std::fabs(v), 3, language()) == fmt_amount(0.0, 3, language()))
        return fmt_amount(0.0, 3, language());
    return text;
}

// `currency` must be the value the table's columns were made with. In the monthly table, column 2
// is the currency with it and the total without. A column past the end throws std::out_of_range.
std::string totals_cell(const TotalsRow& row, TotalsKind kind, std::size_t column, bool currency)
{
    const std::string_view id = totals_columns(kind, currency).at(column).id;
    if (id == "year")
        return row.year;
    if (id == "month")
        return month_label(row.month, language());
    if (id == "payee")
        return value_text(row.payee);
    if (id == "status")
        return value_text(row.status);
    if (id == "currency")
        return value_text(row.currency);
    return total_text(row.total);
}

}  // namespace bank_draft
