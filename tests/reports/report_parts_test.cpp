// Large registers are read in shares on several threads: the shares must
// cover every draft once, add up to what one pass gives, and stop at a cancel.
#include "report_db.h"

#include "errors.h"
#include "query_cancel.h"
#include "reports/chart_data.h"
#include "reports/report_parts.h"
#include "reports/totals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace bank_draft::testing {
namespace {

TEST(IdRanges, CoverEveryIdOnceInOrder)
{
    struct Case {
        std::int64_t lowest, highest;
        int parts;
        std::int64_t min_drafts;
        std::size_t expected;
    };
    const Case cases[] = {
        {1, 100, 4, 1000, 1},           // too small to share
        {1, 1999, 4, 1000, 1},          // not two shares' worth
        {1, 2000, 4, 1000, 2},
        {1, 1000000, 4, 20000, 4},      // capped at the threads
        {500, 100499, 3, 20000, 3},     // ids that do not start at 1
        {1, 1000000, 1, 20000, 1},
        {7, 3, 4, 1, 1},                // no drafts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lowest << ".." << c.highest << " in " << c.parts);
        const auto ranges = id_ranges(c.lowest, c.highest, c.parts, c.min_drafts);
        ASSERT_EQ(ranges.size(), c.expected);
        if (c.expected == 1) {
            EXPECT_FALSE(ranges[0]) << "one share reads the whole table";
            continue;
        }
        // Open at both ends, so that a draft added since the bounds were read is not lost.
        EXPECT_EQ(ranges.front()->first, INT64_MIN);
        EXPECT_EQ(ranges.back()->last, INT64_MAX);
        const std::int64_t span = c.highest - c.lowest + 1;
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            if (i > 0) {
                EXPECT_EQ(ranges[i]->first, ranges[i - 1]->last + 1);
            }
            if (i > 0 && i + 1 < ranges.size()) {
                EXPECT_NEAR(double(ranges[i]->last - ranges[i]->first + 1), double(span) / c.expected, 1.0);
            }
        }
    }
}

// A register of 45,000 drafts, shared in two or more: fewer drafts than
// that are read by one connection and would not show a fault of the shares.
class ReportPartsTest : public ReportDbTest {
protected:
    void SetUp() override
    {
        ReportDbTest::SetUp();
        Connection conn(DB_PATH);
        // Payee 31 is gone, as an old file may hold; a server's references
        // keep that from happening: its drafts have no payee there.
        if (!on_server())
            conn.execute("PRAGMA foreign_keys = OFF");
        Transaction tx(conn);
        conn.execute(
            "WITH RECURSIVE seq(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM seq WHERE i < 30) "
            "INSERT INTO payees (payee_name) SELECT 'Payee ' || (i % 20) FROM seq");  // names shared by two ids
        conn.execute("INSERT INTO drawers (drawer_name, currency) VALUES ('Tunis', 'TND'), ('Paris', 'EUR')");
        // An amount no sum takes: a text in a file, an infinity on a server.
        const std::string payee = on_server() ? "CASE WHEN i % 31 = 30 THEN NULL ELSE 1 + i % 31 END" : "1 + i % 31";
        const std::string unreadable = on_server() ? "'Infinity'::float8" : "'n/a'";
        const std::string due = on_server() ? "lpad((1 + i % 28)::text, 2, '0') || '/' || lpad((1 + i % 12)::text, 2, "
                                              "'0') || '/' || (2020 + i % 5)"
                                            : "printf('%02d/%02d/%04d', 1 + i % 28, 1 + i % 12, 2020 + i % 5)";
        conn.execute(
            "WITH RECURSIVE seq(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM seq WHERE i < 45000) "
            "INSERT INTO drafts (serial, payee_id, drawer_id, amount, due_date, status) SELECT "
            "'BD-' || i, " + payee + ", 1 + i % 2, "
            "CASE WHEN i % 997 = 0 THEN " + unreadable + " ELSE (i * 7919 % 100000) / 1000.0 END, " + due + ", "
            "CASE i % 5 WHEN 0 THEN 'Active' WHEN 1 THEN 'Paid' WHEN 2 THEN 'En cours' WHEN 3 THEN 'Cancelled' "
            "ELSE NULL END FROM seq");
        tx.commit();
    }
    static ReportSource shared_by(int threads, QueryCancel* cancel = nullptr)
    {
        return ReportSource{DB_PATH, threads, cancel};
    }
};

std::vector<std::vector<std::string>> cells_of(const std::vector<TotalsRow>& rows, TotalsKind kind)
{
    std::vector<std::vector<std::string>> out;
    const bool currency = rows_by_currency(rows);
    for (const auto& r : rows)
        out.push_back(row_cells(r, kind, currency));
    return out;
}

TEST_P(ReportPartsTest, SharesAddUpToOnePass)
{
    Connection conn(DB_PATH);
    for (const auto kind : {TotalsKind::monthly, TotalsKind::payee_monthly, TotalsKind::status_monthly})
        for (const ReportFilter& filter : {ReportFilter{}, ReportFilter{true, std::nullopt}}) {
            SCOPED_TRACE(::testing::Message() << "kind " << int(kind) << ", without cancelled " << filter.without_cancelled);
            ReportCounts whole, shared;
            const auto one = query_totals(conn, kind, filter, &whole);
            const auto three = query_totals(shared_by(3), kind, filter, &shared);
            EXPECT_EQ(cells_of(three, kind), cells_of(one, kind));
            EXPECT_GT(whole.left_out, 0);
            EXPECT_EQ(shared.left_out, whole.left_out);
        }
    for (const ChartKind kind : {ChartKind::monthly, ChartKind::payee, ChartKind::yearly, ChartKind::monthly_status,
                                 ChartKind::status_pie}) {
        SCOPED_TRACE(::testing::Message() << "chart " << int(kind));
        const ReportFilter eur{false, std::string("EUR")};
        const ChartData one = query_chart_data(conn, kind, eur);
        const ChartData four = query_chart_data(shared_by(4), kind, eur);
        ASSERT_EQ(four.sums.size(), one.sums.size());
        for (std::size_t i = 0; i < one.sums.size(); ++i) {
            EXPECT_EQ(four.sums[i].label, one.sums[i].label);
            EXPECT_NEAR(four.sums[i].sum, one.sums[i].sum, 1e-6);
        }
        ASSERT_EQ(four.month_status.size(), one.month_status.size());
        ASSERT_EQ(four.shares.size(), one.shares.size());
        for (std::size_t i = 0; i < one.shares.size(); ++i) {
            EXPECT_EQ(four.shares[i].status, one.shares[i].status);
            EXPECT_EQ(four.shares[i].count, one.shares[i].count);
        }
    }
}

TEST_P(ReportPartsTest, ACancelStopsEveryShareAndIsNoFailure)
{
    QueryCancel before;
    before.cancel();
    EXPECT_THROW(query_totals(shared_by(3, &before), TotalsKind::status_monthly), QueryCancelled);

    // Cancelled while the shares wait on a lock another connection holds:
    // they are interrupted and the request ends as cancelled, not as a
    // locked register.
    Connection locker(DB_PATH);
    hold_register(locker);
    QueryCancel during;
    std::exception_ptr outcome;
    std::thread reader([&] {
        try {
            query_totals(shared_by(3, &during), TotalsKind::status_monthly);
        } catch (...) {
            outcome = std::current_exception();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    during.cancel();
    // A server stops the waiting statements at once; a file's shares wait
    // for the lock to go, then stop.
    if (on_server()) {
        reader.join();
        locker.execute("COMMIT");
    } else {
        locker.execute("COMMIT");
        reader.join();
    }
    ASSERT_TRUE(outcome);
    EXPECT_THROW(std::rethrow_exception(outcome), QueryCancelled);
}

// A share that fails tells its own error, not the interruption of the others.
TEST_P(ReportPartsTest, AFailureIsToldAsSuch)
{
    Connection(DB_PATH).execute("ALTER TABLE drafts RENAME TO drafts_gone");
    try {
        query_totals(shared_by(3), TotalsKind::monthly);
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("drafts"), std::string::npos) << e.what();
    }
}

VELMORA_REPORTS_ON_BOTH_STORES(ReportPartsTest);

}  // namespace
}  // namespace bank_draft::testing
