#include "chart_data.h"

#include "due_date_parts.h"
#include "group_codes.h"
#include "group_sums.h"
#include "store/row_scan.h"

#include <algorithm>

namespace bank_draft {

namespace {

enum class DuePart { month, year };

// Sums over the 10-character due dates by one piece of the due date, in byte order.
std::vector<LabelledSum> sums_by_due_part(Connection& conn, DuePart part)
{
    GroupSums sums;
    RowScan scan(conn, "SELECT due_date, amount FROM drafts");
    DueDateParts due(conn);
    while (scan.next())
        if (due.read(scan, 0))
            sums.add({part == DuePart::month ? due.month() : due.year()}, scan.number(1));
    auto groups = std::move(sums).sorted();
    std::vector<LabelledSum> out;
    for (auto& g : groups)
        out.push_back({std::move(g.key[0]), g.sum});
    return out;
}

}  // namespace

std::vector<LabelledSum> query_monthly_chart(Connection& conn) { return sums_by_due_part(conn, DuePart::month); }

std::vector<LabelledSum> query_yearly_chart(Connection& conn) { return sums_by_due_part(conn, DuePart::year); }

std::vector<LabelledSum> query_payee_chart(Connection& conn)
{
    // By name: two payees of the same name share one bar.
    GroupSums sums;
    PayeeCodes payees(conn, sums, 0);
    RowScan scan(conn, "SELECT payee_id, amount FROM drafts");
    while (scan.next())
        sums.add({payees.of(scan.integer(0)), 0, 0, 0}, scan.number(1));
    // Largest first; the name breaks ties so that equal sums keep their order between draws.
    auto groups = std::move(sums).sorted();
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.sum > b.sum; });
    std::vector<LabelledSum> out;
    for (auto& g : groups)
        out.push_back({std::move(g.key[0]), g.sum});
    return out;
}

std::vector<MonthStatusSum> query_monthly_status_chart(Connection& conn)
{
    GroupSums sums;
    StatusCodes statuses(sums, 1);
    RowScan scan(conn, "SELECT due_date, status, amount FROM drafts");
    DueDateParts due(conn);
    while (scan.next())
        if (due.read(scan, 0))
            sums.add({sums.code(0, due.month()), statuses.of(scan.opt_text(1)), 0, 0}, scan.number(2));
    auto groups = std::move(sums).sorted();
    std::vector<MonthStatusSum> out;
    for (auto& g : groups)
        out.push_back({std::move(*g.key[0]), std::move(g.key[1]), g.sum});
    return out;
}

std::vector<StatusShare> query_status_pie(Connection& conn)
{
    GroupSums sums;
    StatusCodes statuses(sums, 0);
    RowScan scan(conn, "SELECT status, amount FROM drafts");
    while (scan.next())
        sums.add({statuses.of(scan.opt_text(0)), 0, 0, 0}, scan.number(1));
    // As the database groups them: a missing status first, then by text.
    auto groups = std::move(sums).sorted();
    std::vector<StatusShare> out;
    for (auto& g : groups)
        out.push_back({std::move(g.key[0]), g.count, g.sum});
    return out;
}

}  // namespace bank_draft
