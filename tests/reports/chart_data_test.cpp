/*
 * Checks the sums behind the charts and the drawings made from them, against a small register
 * filled through the fixture's helpers. The first test compares the grouped query results row by
 * row, and the other two go through draw_chart and look at the items it returns. Drafts are
 * inserted before the connection that reads them is opened.
 */
#include "app_paths.h"
#include "report_db.h"

#include "reports/chart_data.h"
#include "reports/charts.h"
#include "translations.h"

#include <gtest/gtest.h>

namespace bank_draft::testing {
namespace {

using ChartDataTest = ReportDbTest;

TEST_P(ChartDataTest, EachChartGroupsWhatItShows)
{
    auto acme = add_payee("Acme");
    auto beta = add_payee("Beta");
    auto gone = add_payee("Gone");
    add_draft(txt("10/03/2024"), num(100), id(acme), txt("Paid"));
    add_draft(txt("10/03/2025"), num(40), id(beta), txt("Active"));
    add_draft(txt("10/03/2025"), num(10), id(beta), txt("En cours"));  // the same status in French
    add_draft(txt("10/04/2023"), {}, id(beta), txt("Active"));  // no amount: counts as 0
    add_draft(txt("1/4/2024"), num(1000), id(acme), {});        // short: only payee and pie
    add_draft(txt("10/12/2024"), num(5), id(gone), txt("Paid"));
    // Must follow the draft that names this payee. On a file the draft keeps an id with no payee
    // row, on a server its payee becomes NULL, and both have to give the nameless group with sum
    // 5.
    drop_payee(gone);
    Connection conn(DB_PATH);

    // All years together, by month text.
    EXPECT_EQ(query_monthly_chart(conn), (std::vector<LabelledSum>{{"03", 150}, {"04", 0}, {"12", 5}}));
    // All drafts, largest sum first, a vanished payee without a name.
    EXPECT_EQ(query_payee_chart(conn), (std::vector<LabelledSum>{{"Acme", 1100}, {"Beta", 50}, {std::nullopt, 5}}));
    EXPECT_EQ(query_yearly_chart(conn), (std::vector<LabelledSum>{{"2023", 0}, {"2024", 105}, {"2025", 50}}));
    // Years merge here too: 03 Active is 40 + 10, both from 2025, while 03 Paid is the 100 from
    // 2024.
    EXPECT_EQ(query_monthly_status_chart(conn),
              (std::vector<MonthStatusSum>{
                  {"03", "Active", 50}, {"03", "Paid", 100}, {"04", "Active", 0}, {"12", "Paid", 5}}));
    // A missing status first, then by text.
    EXPECT_EQ(query_status_pie(conn),
              (std::vector<StatusShare>{{std::nullopt, 1, 1000}, {"Active", 3, 50}, {"Paid", 2, 105}}));
}

TEST_P(ChartDataTest, ShortDueDatesLeaveOnlyThePayeeAndPieCharts)
{
    auto p = add_payee("Acme");
    add_draft(txt("5/1/2024"), num(10), id(p));
    Connection conn(DB_PATH);
    // The size is tested first, so a chart with several items never reaches std::get, whose first
    // item may be of another type.
    auto no_data = [](const Drawing& d) {
        return d.items.size() == 1 && std::get<TextItem>(d.items[0]).color == "#999";
    };
    EXPECT_TRUE(no_data(draw_chart(conn, "monthly", 800, 500)));
    EXPECT_TRUE(no_data(draw_chart(conn, "yearly", 800, 500)));
    EXPECT_TRUE(no_data(draw_chart(conn, "monthly_status", 800, 500)));
    EXPECT_FALSE(no_data(draw_chart(conn, "payee", 800, 500)));
    EXPECT_FALSE(no_data(draw_chart(conn, "status_pie", 800, 500)));
}

TEST_P(ChartDataTest, EveryChoiceDrawsUnderItsOwnTitle)
{
    add_draft(txt("10/03/2024"), num(100), id(add_payee("Acme")));
    Connection conn(DB_PATH);
    for (const auto& choice : CHART_CHOICES) {
        auto d = draw_chart(conn, choice.value, 800, 500);
        // The title is looked for as the last item, so anything drawn after it would break this
        // test.
        EXPECT_EQ(std::get<TextItem>(d.items.back()).text, t(choice.label_key)) << choice.value;
    }
}

VELMORA_REPORTS_ON_BOTH_STORES(ChartDataTest);

}  // namespace
}  // namespace bank_draft::testing
