/*
 * Sums the drafts' amounts into the rows that the charts draw. A query picks a scan by ChartKind;
 * the scan walks the drafts through ChartScan, which applies the filter and passes over amounts
 * that are not numbers, and adds the rest to a GroupSums keyed by month, year, payee or status. A
 * shaping function then uses up the sums and turns the groups into ordered rows. Scan and shaping
 * must belong to the same chart, since both rely on which key position holds what. The same scans
 * serve a single pass over a Connection and a ReportSource read in parts.
 */
#include "chart_data.h"

#include "due_date_parts.h"
#include "group_codes.h"
#include "group_sums.h"
#include "report_parts.h"
#include "store/row_scan.h"

#include <algorithm>
#include <cmath>

namespace bank_draft {

namespace {

enum class DuePart { month, year };

// The scan of one chart: its own columns, then those the filter reads. A
// row is taken when the filter keeps it and its amount is a number.
class ChartScan {
public:
    // `own` must be the number of names in `columns`, with the amount last: for "due_date, amount"
    // it is 2, so the amount is read from column 1 and the filter's columns follow it.
    ChartScan(Connection& conn, const std::optional<IdRange>& range, std::string_view columns, int own,
              const ReportFilter& filter, std::int64_t& left_out)
        : scope_(conn, filter, false, own),
          scan_(conn, "SELECT " + std::string(columns) + scope_.columns() + " FROM drafts" + range_clause(range),
                range_params(range)),
          amount_col_(own - 1),
          left_out_(left_out)
    {
    }
    ChartScan(const ChartScan&) = delete;
    ChartScan& operator=(const ChartScan&) = delete;

    bool next() { return scan_.next(); }
    RowScan& row() { return scan_; }
    // The row's amount, or none when the row is not counted.
    std::optional<double> amount()
    {
        // The filter comes first, so a draft it drops never adds to left_out_, whatever its
        // amount.
        if (!scope_.keeps(scan_))
            return std::nullopt;
        const double a = scan_.amount(amount_col_);
        if (std::isnan(a)) {
            ++left_out_;
            return std::nullopt;
        }
        return a;
    }

private:
    // Must stay declared before scan_: members are built in this order, and scan_'s SELECT takes
    // part of its column list from scope_.
    ReportScope scope_;
    RowScan scan_;
    int amount_col_;  // the last of the chart's own columns
    std::int64_t& left_out_;
};

// Each chart's reading of one share of the drafts into `sums`.
void scan_due_part(Connection& conn, const std::optional<IdRange>& range, DuePart part, const ReportFilter& filter,
                   GroupSums& sums, std::int64_t& left_out)
{
    ChartScan scan(conn, range, "due_date, amount", 2, filter, left_out);
    DueDateParts due(conn);
    // The due date is tested before amount(): a draft whose date due.read refuses is passed over
    // without being counted in left_out, even when its amount is not a number either.
    while (scan.next())
        if (due.read(scan.row(), 0))
            if (auto amount = scan.amount())
                sums.add({part == DuePart::month ? due.month() : due.year()}, *amount);
}

void scan_payees(Connection& conn, const std::optional<IdRange>& range, const ReportFilter& filter, GroupSums& sums,
                 std::int64_t& left_out)
{
    // By name: two payees of the same name share one bar.
    PayeeCodes payees(conn, sums, 0);
    ChartScan scan(conn, range, "payee_id, amount", 2, filter, left_out);
    while (scan.next())
        if (auto amount = scan.amount())
            sums.add({payees.of(scan.row().integer(0)), 0, 0, 0, 0}, *amount);
}

void scan_month_statuses(Connection& conn, const std::optional<IdRange>& range, const ReportFilter& filter,
                         GroupSums& sums, std::int64_t& left_out)
{
    // Statuses take key position 1 and months position 0, the positions in which month_statuses
    // later reads them back.
    StatusCodes statuses(sums, 1);
    ChartScan scan(conn, range, "due_date, status, amount", 3, filter, left_out);
    DueDateParts due(conn);
    while (scan.next())
        if (due.read(scan.row(), 0))
            if (auto amount = scan.amount())
                sums.add({sums.code(0, due.month()), statuses.of(scan.row().opt_text(1)), 0, 0, 0}, *amount);
}

// No due date is read here, so a draft without a usable one still counts in the shares.
void scan_statuses(Connection& conn, const std::optional<IdRange>& range, const ReportFilter& filter, GroupSums& sums,
                   std::int64_t& left_out)
{
    StatusCodes statuses(sums, 0);
    ChartScan scan(conn, range, "status, amount", 2, filter, left_out);
    while (scan.next())
        if (auto amount = scan.amount())
            sums.add({statuses.of(scan.row().opt_text(0)), 0, 0, 0, 0}, *amount);
}

// Keeps the order that sorted() gives and passes a missing label on as none.
std::vector<LabelledSum> labelled(GroupSums&& sums)
{
    auto groups = std::move(sums).sorted();
    std::vector<LabelledSum> out;
    for (auto& g : groups)
        out.push_back({std::move(g.key[0]), g.sum});
    return out;
}

std::vector<LabelledSum> by_largest(GroupSums&& sums)
{
    // Largest first; the name breaks ties so that equal sums keep their order between draws.
    auto groups = std::move(sums).sorted();
    // Only the sum is compared, so the sort has to be stable to keep the name order among equals:
    // Ana 50, Bob 70, Cem 50 becomes Bob, Ana, Cem.
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.sum > b.sum; });
    std::vector<LabelledSum> out;
    for (auto& g : groups)
        out.push_back({std::move(g.key[0]), g.sum});
    return out;
}

// Dereferences the month without a test, so it may only be given the sums of scan_month_statuses,
// which adds a row only once its due date has been read. The status may be none and is passed on
// as such.
std::vector<MonthStatusSum> month_statuses(GroupSums&& sums)
{
    auto groups = std::move(sums).sorted();
    std::vector<MonthStatusSum> out;
    for (auto& g : groups)
        out.push_back({std::move(*g.key[0]), std::move(g.key[1]), g.sum});
    return out;
}

std::vector<StatusShare> status_shares(GroupSums&& sums)
{
    // As the database groups them: a missing status first, then by text.
    auto groups = std::move(sums).sorted();
    std::vector<StatusShare> out;
    for (auto& g : groups)
        out.push_back({std::move(g.key[0]), g.count, g.sum});
    return out;
}

// The sums of one scan over the whole register on `conn`.
template <typename Scan>
GroupSums sum_whole(Connection& conn, ReportCounts* counts, Scan scan)
{
    GroupSums sums;
    std::int64_t left_out = 0;
    // No range means one pass over all ids. `counts` is written only after the scan returns, so a
    // scan that throws leaves it untouched; the new number replaces the old one and is not added
    // to it.
    scan(conn, std::nullopt, sums, left_out);
    if (counts)
        counts->left_out = left_out;
    return sums;
}

GroupSums sum_source(const ReportSource& source, ReportCounts* counts, const PartScan& scan)
{
    std::int64_t left_out = 0;
    auto sums = sum_in_parts(source, scan, left_out);
    if (counts)
        counts->left_out = left_out;
    return sums;
}

// The scan of each chart, with its filter.
PartScan chart_scan(ChartKind kind, const ReportFilter& filter)
{
    // Kind and filter are captured by value, so the returned scan does not depend on the caller's
    // filter reference staying alive. A ChartKind without a case here would add nothing and give
    // an empty chart.
    return [kind, filter](Connection& conn, const std::optional<IdRange>& range, GroupSums& sums, std::int64_t& n) {
        switch (kind) {
            case ChartKind::monthly:
                return scan_due_part(conn, range, DuePart::month, filter, sums, n);
            case ChartKind::yearly:
                return scan_due_part(conn, range, DuePart::year, filter, sums, n);
            case ChartKind::payee:
                return scan_payees(conn, range, filter, sums, n);
            case ChartKind::monthly_status:
                return scan_month_statuses(conn, range, filter, sums, n);
            case ChartKind::status_pie:
                return scan_statuses(conn, range, filter, sums, n);
        }
    };
}

// Fills only the vector that belongs to `kind` and leaves the other two empty, so a reader has to
// go by data.kind, as lay_out_chart does.
ChartData chart_data_of(ChartKind kind, GroupSums&& sums)
{
    ChartData data;
    data.kind = kind;
    switch (kind) {
        case ChartKind::monthly:
        case ChartKind::yearly:
            data.sums = labelled(std::move(sums));
            break;
        case ChartKind::payee:
            data.sums = by_largest(std::move(sums));
            break;
        case ChartKind::monthly_status:
            data.month_status = month_statuses(std::move(sums));
            break;
        case ChartKind::status_pie:
            data.shares = status_shares(std::move(sums));
            break;
    }
    return data;
}

}  // namespace

std::vector<LabelledSum> query_monthly_chart(Connection& conn, const ReportFilter& filter, ReportCounts* counts)
{
    return labelled(sum_whole(conn, counts, chart_scan(ChartKind::monthly, filter)));
}

std::vector<LabelledSum> query_yearly_chart(Connection& conn, const ReportFilter& filter, ReportCounts* counts)
{
    return labelled(sum_whole(conn, counts, chart_scan(ChartKind::yearly, filter)));
}

std::vector<LabelledSum> query_payee_chart(Connection& conn, const ReportFilter& filter, ReportCounts* counts)
{
    return by_largest(sum_whole(conn, counts, chart_scan(ChartKind::payee, filter)));
}

std::vector<MonthStatusSum> query_monthly_status_chart(Connection& conn, const ReportFilter& filter,
                                                       ReportCounts* counts)
{
    return month_statuses(sum_whole(conn, counts, chart_scan(ChartKind::monthly_status, filter)));
}

std::vector<StatusShare> query_status_pie(Connection& conn, const ReportFilter& filter, ReportCounts* counts)
{
    return status_shares(sum_whole(conn, counts, chart_scan(ChartKind::status_pie, filter)));
}

ChartData query_chart_data(Connection& conn, ChartKind kind, const ReportFilter& filter, ReportCounts* counts)
{
    // The same kind must go to the scan and to the shaping; a mismatch would read key positions
    // that the scan did not fill.
    return chart_data_of(kind, sum_whole(conn, counts, chart_scan(kind, filter)));
}

ChartData query_chart_data(const ReportSource& source, ChartKind kind, const ReportFilter& filter,
                           ReportCounts* counts)
{
    return chart_data_of(kind, sum_source(source, counts, chart_scan(kind, filter)));
}

}  // namespace bank_draft
