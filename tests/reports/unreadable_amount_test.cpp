// Amounts that are not finite numbers, as a foreign or damaged register may
// hold them: every sum leaves them out and counts them, the CSV shows them
// as guarded text.
#include "app_paths.h"
#include "report_db.h"

#include "reports/chart_data.h"
#include "reports/csv_export.h"
#include "reports/totals.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace bank_draft::testing {
namespace {

// What each store may hold that is not a finite number, and how the CSV
// writes it: a file texts, blobs and infinities; a server's double
// precision infinities and NaN.
struct Unreadable {
    const char* sql;
    std::string csv;
};

const std::vector<Unreadable>& unreadable_amounts(bool server)
{
    static const std::vector<Unreadable> file{{"'abc'", "abc"},
                                              {"'=HYPERLINK(\"http://x\",\"y\")'",
                                               "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
                                              {"X'00FF'", std::string("\0\xFF", 2)},
                                              {"9e999", "inf"},
                                              {"-9e999", "'-inf"},
                                              {"'nan'", "nan"}};
    static const std::vector<Unreadable> pg{{"'Infinity'", "inf"}, {"'-Infinity'", "'-inf"}, {"'NaN'", "nan"}};
    return server ? pg : file;
}

class UnreadableAmountTest : public ReportDbTest {
protected:
    void SetUp() override
    {
        ReportDbTest::SetUp();
        acme_ = add_payee("Acme");
        add_draft(txt("10/03/2024"), num(100), id(acme_), txt("Active"));
        add_draft(txt("10/03/2024"), num(20.5), id(acme_), txt("Paid"));
        add_draft(txt("10/03/2024"), {}, id(acme_), txt("Active"));  // no amount: counts as 0, not left out
        // Each beside a valid draft of the same month, payee and status.
        Connection conn(DB_PATH);
        for (const auto& amount : unreadable_amounts(on_server()))
            conn.execute(std::string("INSERT INTO drafts (serial, due_date, amount, payee_id, status) VALUES "
                                     "('BD-x' || (SELECT count(*) FROM drafts), '10/03/2024', ") +
                             amount.sql + ", ?, 'Active')",
                         {id(acme_)});
        unreadable_ = static_cast<std::int64_t>(unreadable_amounts(on_server()).size());
    }
    std::int64_t unreadable_ = 0;
    std::int64_t acme_ = 0;
};

TEST_P(UnreadableAmountTest, EverySumLeavesThemOutAndCountsThem)
{
    Connection conn(DB_PATH);
    // The register really holds what a sum cannot take.
    EXPECT_EQ(conn.query(on_server() ? "SELECT count(*) FROM drafts WHERE amount IN ('Infinity', '-Infinity', 'NaN')"
                                     : "SELECT count(*) FROM drafts WHERE typeof(amount) IN ('text', 'blob') OR "
                                       "abs(amount) > 1e308")
                  .at(0)
                  .at(0),
              Value{std::int64_t{unreadable_}});

    for (auto kind : {TotalsKind::monthly, TotalsKind::payee_monthly, TotalsKind::status_monthly}) {
        ReportCounts counts;
        double sum = 0;
        for (const auto& row : query_totals(conn, kind, {}, &counts)) {
            const std::string text = total_text(row.total);
            EXPECT_EQ(text.find_first_not_of("0123456789.,"), std::string::npos) << text;
            sum += value_number(row.total);
        }
        EXPECT_DOUBLE_EQ(sum, 120.5) << int(kind);
        EXPECT_EQ(counts.left_out, unreadable_) << int(kind);
    }

    const auto sum_of = [](const auto& rows) {
        double s = 0;
        for (const auto& r : rows)
            s += r.sum;
        return s;
    };
    struct Chart {
        const char* name;
        std::function<double(ReportCounts&)> run;
    };
    const Chart charts[] = {
        {"monthly", [&](ReportCounts& c) { return sum_of(query_monthly_chart(conn, {}, &c)); }},
        {"payee", [&](ReportCounts& c) { return sum_of(query_payee_chart(conn, {}, &c)); }},
        {"yearly", [&](ReportCounts& c) { return sum_of(query_yearly_chart(conn, {}, &c)); }},
        {"monthly_status", [&](ReportCounts& c) { return sum_of(query_monthly_status_chart(conn, {}, &c)); }},
        {"status_pie", [&](ReportCounts& c) { return sum_of(query_status_pie(conn, {}, &c)); }},
    };
    for (const auto& chart : charts) {
        ReportCounts counts;
        EXPECT_DOUBLE_EQ(chart.run(counts), 120.5) << chart.name;
        EXPECT_EQ(counts.left_out, unreadable_) << chart.name;
    }
    // The pie's counts are of the drafts it sums.
    const auto pie = query_status_pie(conn);
    ASSERT_EQ(pie.size(), 2u);
    EXPECT_EQ(pie[0].count, 2);  // Active: 100 and no amount
}

TEST_P(UnreadableAmountTest, OnlyDraftsTheReportWouldCountAreCounted)
{
    Connection conn(DB_PATH);
    conn.execute(std::string("INSERT INTO drafts (serial, due_date, amount) VALUES ('BD-short', '1/3/2024', ") +
                 unreadable_amounts(on_server()).front().sql + ")");
    ReportCounts totals, pie;
    query_totals(conn, TotalsKind::monthly, {}, &totals);
    query_status_pie(conn, {}, &pie);
    EXPECT_EQ(totals.left_out, unreadable_);  // a short due date is outside the totals anyway
    EXPECT_EQ(pie.left_out, unreadable_ + 1);
}

TEST_P(UnreadableAmountTest, TheCsvWritesThemAsGuardedTextAndValidRowsUnchanged)
{
    Connection conn(DB_PATH);
    std::ostringstream out;
    const auto& amounts = unreadable_amounts(on_server());
    EXPECT_EQ(write_drafts_csv(conn, out), 3 + amounts.size());
    const auto line = [](int id, const std::string& serial, const std::string& amount, const char* status) {
        return std::to_string(id) + "," + serial + ",,10/03/2024,Acme,," + amount + ",,,,,,,,," + status + ",,,,,\r\n";
    };
    // The valid rows as ever; the others as guarded text.
    std::string expected = line(1, "BD-1", "100.0", "Active") + line(2, "BD-2", "20.5", "Paid") +
                           line(3, "BD-3", "", "Active");
    for (std::size_t i = 0; i < amounts.size(); ++i)
        expected += line(int(i) + 4, "BD-x" + std::to_string(i + 3), amounts[i].csv, "Active");
    EXPECT_EQ(out.str().substr(out.str().find("\r\n") + 2), expected);
}

VELMORA_REPORTS_ON_BOTH_STORES(UnreadableAmountTest);

}  // namespace
}  // namespace bank_draft::testing
