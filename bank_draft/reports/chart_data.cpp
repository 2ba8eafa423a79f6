#include "chart_data.h"

#include "store/database.h"

namespace bank_draft {

namespace {

std::optional<std::string> opt_text(const Value& v)
{
    if (is_null(v))
        return std::nullopt;
    return value_text(v);
}

std::vector<LabelledSum> labelled_sums(Connection& conn, const char* sql)
{
    std::vector<LabelledSum> out;
    for (const auto& r : conn.query(sql))
        out.push_back({opt_text(r[0]), value_number(r[1])});
    return out;
}

}  // namespace

std::vector<LabelledSum> query_monthly_chart(Connection& conn)
{
    return labelled_sums(conn,
                         "SELECT substr(due_date, 4, 2) AS m, SUM(amount) FROM drafts "
                         "WHERE length(due_date) = 10 GROUP BY m ORDER BY m");
}

std::vector<LabelledSum> query_payee_chart(Connection& conn)
{
    // The name breaks ties so that equal sums keep a stable order between draws.
    return labelled_sums(conn,
                         "SELECT p.payee_name, SUM(d.amount) AS s "
                         "FROM drafts d LEFT JOIN payees p ON d.payee_id = p.id "
                         "GROUP BY p.payee_name ORDER BY s DESC, p.payee_name ASC");
}

std::vector<LabelledSum> query_yearly_chart(Connection& conn)
{
    return labelled_sums(conn,
                         "SELECT substr(due_date, 7, 4) AS y, SUM(amount) FROM drafts "
                         "WHERE length(due_date) = 10 GROUP BY y ORDER BY y ASC");
}

std::vector<MonthStatusSum> query_monthly_status_chart(Connection& conn)
{
    std::vector<MonthStatusSum> out;
    for (const auto& r : conn.query("SELECT substr(due_date, 4, 2) AS m, status, SUM(amount) FROM drafts "
                                    "WHERE length(due_date) = 10 GROUP BY m, status ORDER BY m, status"))
        out.push_back({value_text(r[0]), opt_text(r[1]), value_number(r[2])});
    return out;
}

std::vector<StatusShare> query_status_pie(Connection& conn)
{
    std::vector<StatusShare> out;
    for (const auto& r : conn.query("SELECT status, COUNT(*), SUM(amount) FROM drafts "
                                    "GROUP BY status ORDER BY status"))
        out.push_back({opt_text(r[0]), static_cast<std::int64_t>(value_number(r[1])), value_number(r[2])});
    return out;
}

}  // namespace bank_draft
