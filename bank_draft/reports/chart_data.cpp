#include "chart_data.h"

#include "due_date_parts.h"
#include "group_codes.h"
#include "group_sums.h"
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
    ChartScan(Connection& conn, std::string_view columns, int own, const ReportFilter& filter, ReportCounts* counts)
        : scope_(conn, filter, false, own),
          scan_(conn, "SELECT " + std::string(columns) + scope_.columns() + " FROM drafts"),
          amount_col_(own - 1),
          counts_(counts)
    {
    }
    ~ChartScan()
    {
        if (counts_)
            counts_->left_out = left_out_;
    }
    ChartScan(const ChartScan&) = delete;
    ChartScan& operator=(const ChartScan&) = delete;

    bool next() { return scan_.next(); }
    RowScan& row() { return scan_; }
    // The row's amount, or none when the row is not counted.
    std::optional<double> amount()
    {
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
    ReportScope scope_;
    RowScan scan_;
    int amount_col_;  // the last of the chart's own columns
    ReportCounts* counts_;
    std::int64_t left_out_ = 0;
};

// Sums over the 10-character due dates by one piece of the due date, in byte order.
std::vector<LabelledSum> sums_by_due_part(Connection& conn, DuePart part, const ReportFilter& filter,
                                          ReportCounts* counts)
{
    GroupSums sums;
    {
        ChartScan scan(conn, "due_date, amount", 2, filter, counts);
        DueDateParts due(conn);
        while (scan.next())
            if (due.read(scan.row(), 0))
                if (auto amount = scan.amount())
                    sums.add({part == DuePart::month ? due.month() : due.year()}, *amount);
    }
    auto groups = std::move(sums).sorted();
    std::vector<LabelledSum> out;
    for (auto& g : groups)
        out.push_back({std::move(g.key[0]), g.sum});
    return out;
}

}  // namespace

std::vector<LabelledSum> query_monthly_chart(Connection& conn, const ReportFilter& filter, ReportCounts* counts)
{
    return sums_by_due_part(conn, DuePart::month, filter, counts);
}

std::vector<LabelledSum> query_yearly_chart(Connection& conn, const ReportFilter& filter, ReportCounts* counts)
{
    return sums_by_due_part(conn, DuePart::year, filter, counts);
}

std::vector<LabelledSum> query_payee_chart(Connection& conn, const ReportFilter& filter, ReportCounts* counts)
{
    // By name: two payees of the same name share one bar.
    GroupSums sums;
    {
        PayeeCodes payees(conn, sums, 0);
        ChartScan scan(conn, "payee_id, amount", 2, filter, counts);
        while (scan.next())
            if (auto amount = scan.amount())
                sums.add({payees.of(scan.row().integer(0)), 0, 0, 0, 0}, *amount);
    }
    // Largest first; the name breaks ties so that equal sums keep their order between draws.
    auto groups = std::move(sums).sorted();
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.sum > b.sum; });
    std::vector<LabelledSum> out;
    for (auto& g : groups)
        out.push_back({std::move(g.key[0]), g.sum});
    return out;
}

std::vector<MonthStatusSum> query_monthly_status_chart(Connection& conn, const ReportFilter& filter,
                                                       ReportCounts* counts)
{
    GroupSums sums;
    {
        StatusCodes statuses(sums, 1);
        ChartScan scan(conn, "due_date, status, amount", 3, filter, counts);
        DueDateParts due(conn);
        while (scan.next())
            if (due.read(scan.row(), 0))
                if (auto amount = scan.amount())
                    sums.add({sums.code(0, due.month()), statuses.of(scan.row().opt_text(1)), 0, 0, 0}, *amount);
    }
    auto groups = std::move(sums).sorted();
    std::vector<MonthStatusSum> out;
    for (auto& g : groups)
        out.push_back({std::move(*g.key[0]), std::move(g.key[1]), g.sum});
    return out;
}

std::vector<StatusShare> query_status_pie(Connection& conn, const ReportFilter& filter, ReportCounts* counts)
{
    GroupSums sums;
    {
        StatusCodes statuses(sums, 0);
        ChartScan scan(conn, "status, amount", 2, filter, counts);
        while (scan.next())
            if (auto amount = scan.amount())
                sums.add({statuses.of(scan.row().opt_text(0)), 0, 0, 0, 0}, *amount);
    }
    // As the database groups them: a missing status first, then by text.
    auto groups = std::move(sums).sorted();
    std::vector<StatusShare> out;
    for (auto& g : groups)
        out.push_back({std::move(g.key[0]), g.count, g.sum});
    return out;
}

}  // namespace bank_draft
