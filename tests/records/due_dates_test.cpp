/*
 * Checks how drafts are put into groups by due date, starting from the parsing of one date text
 * and ending with a large register read in two ways. The tests that need a database run once for
 * each store supplied by both_stores(), with one payee and one drawer inserted beforehand and the
 * clock fixed at 15/01/2024, so that day counts do not depend on when they run. Rows are written
 * with plain SQL, which lets them hold unreadable dates and missing statuses, and the groups that
 * come back are compared by serial, total and order.
 */
#include "app_paths.h"
#include "query_cancel.h"
#include "records/due_dates.h"
#include "settings.h"
#include "store/database.h"
#include "support/fixed_clock.h"
#include "support/register_stores.h"

#include <gtest/gtest.h>

#include <map>

namespace bank_draft {
namespace {

using testing::install_fixed_clock;

TEST(ReadDueDate, CalendarDatesOnly)
{
    using namespace std::chrono;
    // A day of nullopt means the text must be refused. Blanks around the date and single-digit
    // days and months are accepted, but the calendar still decides: 29/02 exists in 2024, a leap
    // year, and not in 2023.
    const struct {
        const char* text;
        std::optional<year_month_day> day;
    } cases[] = {
        {"15/01/2024", 2024y / January / 15},
        {" 5/1/2024 ", 2024y / January / 5},
        {"29/02/2024", 2024y / February / 29},
        {"29/02/2023", std::nullopt},
        {"31/04/2024", std::nullopt},
        {"00/01/2024", std::nullopt},
        {"15/13/2024", std::nullopt},
        {"2024/01/15", std::nullopt},
        {"15/01/24", std::nullopt},
        {"15/01/2024 10:00", std::nullopt},
        {"15-01-2024", std::nullopt},
        {"+5/01/2024", std::nullopt},
        {"soon", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = read_due_date(c.text);
        // ASSERT and not EXPECT, because going on after a mismatch could dereference an empty
        // c.day below.
        ASSERT_EQ(got.has_value(), c.day.has_value()) << c.text;
        if (got) {
            EXPECT_EQ(year_month_day(*got), *c.day) << c.text;
        }
    }
}

class DueDatesTest : public testing::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        install_fixed_clock(2024, 1, 15, 9, 30, 5);
        Connection conn(DB_PATH);
        // This payee and the drawer below get id 1 in their tables, the ids that add() writes into
        // its drafts. Inserting another row before them would change what those drafts refer to.
        conn.execute("INSERT INTO payees (payee_name) VALUES ('Ali')");
        conn.execute("INSERT INTO drawers (drawer_name, currency) VALUES ('Sotumag', 'TND')");
    }
    void TearDown() override
    {
        set_clock(nullptr);
        // The language test ends in French, so English is put back for whatever runs next in the
        // same process.
        apply_language("en");
        StoreTest::TearDown();
    }
    // Due date and status are Values so that a test can store NULL by passing Value{}. The bound
    // list follows the columns, so amount comes before due although the parameters are the other
    // way round.
    static void add(const std::string& serial, const Value& due, double amount, const Value& status)
    {
        Connection conn(DB_PATH);
        conn.execute(
            "INSERT INTO drafts (serial, payee_id, drawer_id, amount, due_date, status) VALUES (?, 1, 1, ?, ?, ?)",
            {serial, amount, due, status});
    }
    // Group -> serials in the order shown.
    static std::map<DueGroup, std::vector<std::string>> serials(const DueDates& groups)
    {
        // A group without drafts gets no key, so comparing the whole map also shows that no
        // unexpected group was filled.
        std::map<DueGroup, std::vector<std::string>> out;
        for (std::size_t g = 0; g < kDueGroups; ++g)
            for (const auto& d : groups[g].drafts)
                out[static_cast<DueGroup>(g)].emplace_back(d.serial());
        return out;
    }
};
INSTANTIATE_TEST_SUITE_P(Stores, DueDatesTest, testing::both_stores(), testing::store_name);

// Today is 15/01/2024: the week runs to the 21st, the thirtieth day is 14/02.
TEST_P(DueDatesTest, GroupsAtTheEdgesOfEachBucketSortedByDueDate)
{
    // The rows go in with the latest date first, so the ascending order expected below cannot come
    // from insertion order. The amounts are distinct powers of two, so a group's total tells
    // exactly which drafts went into it.
    add("later-next-year", "15/01/2025", 1, "Active");
    add("day31", "15/02/2024", 2, "Active");
    add("day30", "14/02/2024", 4, "Active");
    add("day7", "22/01/2024", 8, "Active");
    add("day6", "21/01/2024", 16, "Active");
    add("today", "15/01/2024", 32, "Active");
    add("yesterday", "14/01/2024", 64, "Active");
    add("last-year", "15/01/2023", 128, "Active");
    add("typo", "31/02/2024", 256, "Active");
    add("word", "end of month", 512, "Active");
    add("none", Value{}, 1024, "Active");

    const DueDates groups = load_due_dates(DB_PATH);
    const std::map<DueGroup, std::vector<std::string>> expected = {
        {DueGroup::overdue, {"last-year", "yesterday"}},
        {DueGroup::this_week, {"today", "day6"}},
        {DueGroup::next_30_days, {"day7", "day30"}},
        {DueGroup::later, {"day31", "later-next-year"}},
        {DueGroup::unreadable, {"typo", "word", "none"}},
    };
    EXPECT_EQ(serials(groups), expected);
    // Overdue is 128 + 64 = 192, this week 32 + 16 = 48, and the unreadable ones still add up: 256
    // + 512 + 1024 = 1792. Whole numbers this small are exact in a double, so plain equality
    // works.
    const double totals[] = {192, 48, 12, 3, 1792};
    for (std::size_t g = 0; g < kDueGroups; ++g)
        EXPECT_EQ(groups[g].total, totals[g]) << g;
    // Days are counted from today and are negative once past. For 14/02 that is 16 days left in
    // January plus 14, which makes 30.
    EXPECT_EQ(groups[0].drafts[1].days, -1);
    EXPECT_EQ(groups[2].drafts[1].days, 30);
    EXPECT_EQ(groups[0].drafts[0].payee(), "Ali");
    EXPECT_EQ(groups[0].drafts[0].currency(), "TND");
}

TEST_P(DueDatesTest, PaidAndCancelledInEitherLanguageAreLeftOutWhateverTheCurrentOne)
{
    // Only the exact texts count as settled.
    const char* statuses[] = {"Active", "En cours", "Expired", "Expir\u00e9e", "Paid", "Pay\u00e9e",
                              "Cancelled", "Annul\u00e9e", "paid", "Paid "};
    int n = 0;
    // The status also serves as the serial, so the list that comes back names the statuses that
    // were kept. All drafts share one date, five days ahead, and so belong to this week.
    for (const char* s : statuses)
        add(s, "20/01/2024", ++n, s);
    add("no status", "20/01/2024", 100, Value{});
    for (const char* lang : {"en", "fr"}) {
        apply_language(lang);
        // The map is a temporary that dies with this statement, so the list must be copied out of
        // it and not bound by reference.
        const auto shown = serials(load_due_dates(DB_PATH))[DueGroup::this_week];
        EXPECT_EQ(shown, (std::vector<std::string>{"Active", "En cours", "Expired", "Expir\u00e9e", "paid", "Paid ",
                                                   "no status"}))
            << lang;
    }
}

// A register large enough to be read in shares: they give what one pass
// gives, draft for draft, whatever gaps the ids and the payees have.
TEST_P(DueDatesTest, SharesGiveWhatOnePassGives)
{
    {
        Connection conn(DB_PATH);
        conn.execute("INSERT INTO payees (payee_name) VALUES ('Sami')");
        conn.execute("INSERT INTO drawers (drawer_name, currency) VALUES ('Paris', 'EUR')");
        // Both branches compute the same pattern from i. Draft 5, for example, has drawer 2,
        // amount 5, due date 06/06/2025, status Active and a payee that does not exist, since 5 %
        // 3 is 2.
        if (on_server()) {
            // The server keeps its references: a draft without a payee
            // stands for one whose payee is gone, and NaN for a text amount.
            conn.execute(
                "INSERT INTO drafts (serial, payee_id, drawer_id, amount, due_date, status) SELECT "
                "'BD-' || i, CASE WHEN i % 3 = 2 THEN NULL ELSE 1 + i % 3 END, 1 + i % 2, "
                "CASE WHEN i % 501 = 0 THEN 'NaN'::float8 ELSE i % 977 END, "
                "CASE WHEN i % 89 = 0 THEN 'soon' ELSE lpad((1 + i % 28)::text, 2, '0') || '/' || "
                "lpad((1 + i % 12)::text, 2, '0') || '/' || (2023 + i % 3)::text END, "
                "CASE i % 4 WHEN 0 THEN 'Paid' WHEN 1 THEN 'Active' WHEN 2 THEN 'En cours' ELSE 'Annul\u00e9e' END "
                "FROM generate_series(1, 50000) AS i");
        } else {
            conn.execute("PRAGMA foreign_keys = OFF");  // payee 3 is gone, as an old file may hold
            conn.execute(
                "WITH RECURSIVE seq(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM seq WHERE i < 50000) "
                "INSERT INTO drafts (serial, payee_id, drawer_id, amount, due_date, status) SELECT "
                "'BD-' || i, 1 + i % 3, 1 + i % 2, CASE WHEN i % 501 = 0 THEN 'n/a' ELSE i % 977 END, "
                "CASE WHEN i % 89 = 0 THEN 'soon' ELSE printf('%02d/%02d/%04d', 1 + i % 28, 1 + i % 12, 2023 + i % 3) END, "
                "CASE i % 4 WHEN 0 THEN 'Paid' WHEN 1 THEN 'Active' WHEN 2 THEN 'En cours' ELSE 'Annul\u00e9e' END "
                "FROM seq");
        }
        // Leaves a hole of 18001 ids, wider than a third of the 50000 inserted.
        conn.execute("DELETE FROM drafts WHERE id BETWEEN 12000 AND 30000");
    }
    // Read once and given to both queries, so that they count days from the same date.
    const auto today = due_dates_today();
    Connection conn(DB_PATH);
    const DueDates one = query_due_dates(conn, today);
    QueryCancel cancel;
    const DueDates shared = query_due_dates(DB_PATH, today, cancel, 3);
    std::size_t drafts = 0;
    for (std::size_t g = 0; g < kDueGroups; ++g) {
        SCOPED_TRACE(g);
        // The loop below indexes both lists by the size of one, so unequal sizes must stop the
        // test here.
        ASSERT_EQ(shared[g].drafts.size(), one[g].drafts.size());
        drafts += one[g].drafts.size();
        // A NaN amount that reached a total would fail here too, since NaN is not near anything,
        // itself included.
        EXPECT_NEAR(shared[g].total, one[g].total, 1e-6);
        for (std::size_t i = 0; i < one[g].drafts.size(); ++i) {
            const DueDraft& a = shared[g].drafts[i];
            const DueDraft& b = one[g].drafts[i];
            // Many drafts share a due date, so matching ids position by position also checks that
            // ties come out in the same order.
            ASSERT_EQ(a.id, b.id) << i;
            EXPECT_EQ(a.days, b.days);
            EXPECT_EQ(a.serial(), b.serial());
            EXPECT_EQ(a.due_date(), b.due_date());
            EXPECT_EQ(a.payee(), b.payee());
            EXPECT_EQ(a.currency(), b.currency());
            EXPECT_EQ(a.status(), b.status());
        }
    }
    // Guards against two empty results passing as equal. Of the 31999 rows left, 16000 are Active
    // or En cours, well above this bound.
    EXPECT_GT(drafts, 10000u);

    QueryCancel cancelled;
    // Cancelled before the query starts: it must throw and not return empty or partial groups.
    cancelled.cancel();
    EXPECT_THROW(query_due_dates(DB_PATH, today, cancelled, 3), QueryCancelled);
}

}  // namespace
}  // namespace bank_draft
