#include "app_paths.h"
#include "query_cancel.h"
#include "records/collation_key.h"
#include "records/draft_list_order.h"
#include "records/draft_list_query.h"

#include "store/cancel_scope.h"
#include "store/database.h"
#include "store/list_indexes.h"
#include "store/pg_connection.h"
#include "store/schema.h"
#include "store/search_index.h"
#include "store/value.h"
#include "support/register_stores.h"
#include "support/scoped_language.h"
#include "support/temp_app_dir.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace bank_draft {
namespace {

using testing::StoreTest;
using Ids = std::vector<std::int64_t>;

constexpr int kColumns = static_cast<int>(kDraftListCells) + 1;  // the id, then every cell

// The list column that shows `cell`.
constexpr int col(DraftListCell cell) { return static_cast<int>(cell) + 1; }

// The order the list had when it sorted the loaded rows itself.
Ids oracle_ids(const std::string& search, int column, bool descending, const std::string& language)
{
    const DraftListRows rows = load_draft_list(DB_PATH, search);
    Ids out;
    for (std::uint32_t r : draft_list_order(rows, column, descending, language))
        out.push_back(rows.id(r));
    return out;
}

Ids list_ids(const DraftListRequest& request)
{
    Connection conn(DB_PATH);
    QueryCancel cancel;
    return draft_list_ids(conn, request, cancel);
}

// Every way two drafts can compare equal or oddly: payees and drawers that
// share a name or collate apart only by case and accent, a payee and a drawer
// gone, null and empty texts, dates that are no dates, written differently
// or with blanks, amounts that are null, zero, a text or infinite, statuses
// stored in either language, as a blob or unknown, sheets good and spoiled.
// A server keeps each value in its column's type and no reference to a row
// that is gone: there the number serial and invoice number are texts, the
// text amount is NaN, the blob status a text, the gone payee and drawer none.
class DraftListIdsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        Connection conn(DB_PATH);
        if (!on_server())
            conn.execute("PRAGMA foreign_keys = OFF");
        conn.execute(
            "INSERT INTO payees (id, payee_name) VALUES (1, 'Zoé'), (2, 'eloi'), (3, 'Éloi'), (4, 'Acme'), "
            "(5, 'acme'), (6, 'Acme')");
        conn.execute(
            "INSERT INTO drawers (id, drawer_name, bank_name, currency) VALUES (1, 'Ben', 'BIAT', 'TND'), "
            "(2, 'ben', 'Attijari', NULL), (3, 'Ben', 'biat', 'EUR')");
        std::string drafts =
            "INSERT INTO drafts (id, serial, date, due_date, payee_id, drawer_id, amount, invoice_date, "
            "invoice_number, status) VALUES "
            "(1, 'S-10', '01/02/2025', '15/03/2025', 1, 1, 10.0, '1/2/2025', 'F-2', 'Active'), "
            "(2, 'S-9', '1/2/2025', 'soon', 4, 2, 10, NULL, 'F-10', 'En cours'), "
            "(3, NULL, NULL, '31/02/2025', 6, 3, NULL, '', NULL, 'Pay\u00e9e'), "
            "(4, 's-1', 'soon', '', <gone>, NULL, <text>, 'later', 'f-2', 'Paid'), "
            "(5, <number>, '02/01/2024', '15/03/2025', NULL, <gone>, -5, '01/01/2030', <real>, 'On hold'), "
            "(6, 'S-2', '01/02/2025', NULL, 5, 1, 0.0, '01/02/2025', 'F-2', 'Expired'), "
            "(7, '\u00c9-1', '31/12/2024', '15/3/2025', 2, 2, <infinite>, NULL, 'F-1', 'Annul\u00e9e'), "
            "(8, 'e-1', '31/12/2024', 'soon', 3, 3, -0.0, NULL, NULL, <blob>), "
            "(9, 'S-11', '29/02/2024', '29/02/2023', 4, 1, 10.0, '29/02/2024', 'F-1', 'Cancelled'), "
            "(10, '', '  01/02/2025 ', NULL, 1, 2, -5, 'later', '', 'En cours'), "
            "(11, 'S-3', '01/02/2025', '15/03/2025', 1, 1, 10.0, NULL, 'F-2', 'Active'), "
            "(12, 'S-4', 'Soon', 'soon', 6, 3, 7.25, '', 'F-3', 'Expir\u00e9e')";
        const std::pair<const char*, std::pair<const char*, const char*>> odd[] = {
            {"<gone>", {"99", "NULL"}},          {"<text>", {"'abc'", "'NaN'"}},
            {"<number>", {"77", "'77'"}},        {"<real>", {"3.5", "'3.5'"}},
            {"<infinite>", {"9e999", "'Infinity'"}}, {"<blob>", {"X'416374697665'", "'Active'"}},
        };
        for (const auto& [mark, values] : odd)
            drafts = std::regex_replace(drafts, std::regex(mark), on_server() ? values.second : values.first);
        conn.execute(drafts);
        const char* sheet = "INSERT INTO print_history (draft_id, state) VALUES (?, ?)";
        for (const auto& [draft, state] : std::vector<std::pair<std::int64_t, std::string>>{
                 {2, "good"}, {5, "spoiled"}, {5, "good"}, {8, "spoiled"}, {11, "printed"}, {77, "good"}})
            conn.execute(sheet, {draft, state});
    }
};

// Every column, both ways, in both languages: the database's order is the
// one the list gave by sorting the loaded rows, ties newest first.
// A file's sorts go group by group along the list's indexes, or by one sort
// of every draft without them; a server's are keyed here: all give the same.
TEST_P(DraftListIdsTest, EveryColumnSortsAsTheLoadedListDid)
{
    for (bool indexed : {true, false}) {
        if (!indexed) {
            if (on_server())
                break;
            Connection conn(DB_PATH);
            for (const auto& row :
                 conn.query("SELECT name FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL"))
                conn.execute("DROP INDEX " + value_text(row.at(0)));
        }
        for (const char* lang : {"fr", "en"}) {
            ScopedLanguage language(lang);
            for (int column = 0; column < kColumns; ++column)
                for (bool descending : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << (indexed ? "indexed " : "plain ") << lang << " column "
                                                      << column << (descending ? " desc" : " asc"));
                    EXPECT_EQ(list_ids({"", column, descending, lang}), oracle_ids("", column, descending, lang));
                }
        }
    }
}

// The oracle agrees with itself; these pin what the order is for a few
// columns whose keys are built by the connection's own functions.
TEST_P(DraftListIdsTest, KeysReadEachColumnAsTheListShowsIt)
{
    ScopedLanguage language("en");
    struct Case {
        int column;
        Ids ascending;
    };
    const Case cases[] = {
        // Unknown status and the blob that reads "Active" as texts; French
        // statuses named in English, so each status collates as one.
        {col(kStatus), {11, 10, 8, 2, 1, 9, 7, 12, 6, 5, 4, 3}},
        // Text and infinite amounts lowest, null with the zeros, ties newest first.
        {col(kAmount), {7, 4, 10, 5, 8, 6, 3, 12, 11, 9, 2, 1}},
        // Without a good sheet first; the deleted draft's sheet marks nothing.
        {col(kGoodPrint), {12, 11, 10, 9, 8, 7, 6, 4, 3, 1, 5, 2}},
        // By day (29/02 of a leap year is one), the same day however written
        // or padded; then the texts that are no dates, the empty one first.
        {col(kDate), {5, 9, 8, 7, 11, 10, 6, 2, 1, 3, 4, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(list_ids({"", c.column, false, "en"}), c.ascending);
    }
}

TEST_P(DraftListIdsTest, WithoutASortTheListIsNewestFirst)
{
    const Ids newest{12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    EXPECT_EQ(list_ids({"", std::nullopt, false, "fr"}), newest);
    EXPECT_EQ(list_ids({"", 0, true, "fr"}), newest);
    EXPECT_EQ(list_ids({"  ", std::nullopt, false, "fr"}), newest) << "blanks are no search";
    EXPECT_EQ(list_ids({"", 99, false, "fr"}), newest) << "a column the list lacks keeps the register's order";
}

// A search narrows the rows and a sort orders what it found, as the loaded
// list filtered then sorted.
TEST_P(DraftListIdsTest, SearchAndSortCombine)
{
    ScopedLanguage language("fr");
    struct Case {
        const char* search;
        Ids newest_first;
    };
    const Case cases[] = {
        {"acme", {12, 9, 6, 3, 2}},           // payee
        {" biat ", {12, 11, 9, 8, 6, 3, 1}},  // bank, trimmed
        {"S-1", {9, 4, 1}},                   // serial
        {"F-2", {11, 6, 4, 1}},               // invoice number
        {"zzz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(list_ids({c.search, std::nullopt, false, "fr"}), c.newest_first);
        for (int column : {0, col(kPayee), col(kAmount), col(kDueDate), col(kStatus), col(kGoodPrint)})
            for (bool descending : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "column " << column << (descending ? " desc" : " asc"));
                EXPECT_EQ(list_ids({c.search, column, descending, "fr"}),
                          oracle_ids(c.search, column, descending, "fr"));
            }
    }
}

// Sorting registers functions on the connection only: a plain connection,
// as an older program opens the file, still reads and writes every draft.
TEST_P(DraftListIdsTest, TheFileNeedsNoneOfTheSortFunctions)
{
    if (on_server())
        GTEST_SKIP() << "a server calls no function of ours";
    {
        Connection conn(DB_PATH);
        QueryCancel cancel;
        draft_list_ids(conn, {"", col(kSerial), false, "fr"}, cancel);
        draft_list_ids(conn, {"", col(kDate), false, "en"}, cancel);
    }
    sqlite3* plain = nullptr;
    ASSERT_EQ(sqlite3_open(DB_PATH.c_str(), &plain), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(plain,
                           "UPDATE drafts SET serial = 'T-1' WHERE id = 1; DELETE FROM drafts WHERE id = 2; "
                           "SELECT count(*) FROM drafts",
                           nullptr, nullptr, &error),
              SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(plain);
}

INSTANTIATE_TEST_SUITE_P(Stores, DraftListIdsTest, testing::both_stores(), testing::store_name);

// A register of `n` drafts, ids 1 to n, over two payees, in place of
// whatever the register held.
void fill_drafts(std::int64_t n)
{
    Connection conn(DB_PATH);
    for (const char* table : {"print_history", "drafts", "payees", "drawers"})
        conn.execute(std::string("DELETE FROM ") + table);
    conn.execute("INSERT INTO payees (id, payee_name) VALUES (1, 'Acme'), (2, 'Bolt')");
    conn.execute("INSERT INTO drawers (id, drawer_name, bank_name, currency) VALUES (1, 'Ben', 'BIAT', 'TND')");
    if (n == 0)
        return;
    if (conn.is_server())
        conn.execute(
            "INSERT INTO drafts (id, serial, date, payee_id, drawer_id, amount, status) "
            "SELECT i, 'S-' || i, to_char(1 + i % 28, 'FM00') || '/01/2025', 1 + i % 2, 1, i * 1.5, 'Active' "
            "FROM generate_series(1, ?::bigint) i",
            {n});
    else
        conn.execute(
            "WITH RECURSIVE seq(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM seq WHERE i < ?) "
            "INSERT INTO drafts (id, serial, date, payee_id, drawer_id, amount, status) "
            "SELECT i, 'S-' || i, printf('%02d/01/2025', 1 + i % 28), 1 + i % 2, 1, i * 1.5, 'Active' FROM seq",
            {n});
}

// Registers of generated drafts, of either kind.
class DraftListIdsFilled : public StoreTest {};

Ids newest_first(std::int64_t n)
{
    Ids ids;
    for (std::int64_t id = n; id > 0; --id)
        ids.push_back(id);
    return ids;
}

// A column of more distinct values than are worth grouping is sorted whole,
// and no draft is lost to the groups cut short; a few distinct ones go group
// by group. Both as the loaded list did.
TEST_P(DraftListIdsFilled, ManyDistinctValuesSortAsTheLoadedListDid)
{
    ScopedLanguage language("fr");
    fill_drafts(20100);
    Connection conn(DB_PATH);
    conn.execute("UPDATE drafts SET status = 'st-' || (id % 20050), due_date = '0' || (1 + id % 3) || '/01/2025'");
    for (int column : {col(kStatus), col(kDueDate)})
        for (bool descending : {false, true}) {
            SCOPED_TRACE(::testing::Message() << column << (descending ? " desc" : " asc"));
            const Ids ids = list_ids({"", column, descending, "fr"});
            EXPECT_EQ(ids.size(), 20100u);
            EXPECT_EQ(ids, oracle_ids("", column, descending, "fr"));
        }
}

// The serial sort follows the serial's index while every serial is made of
// capitals, digits, spaces and - . /, whose collation is their bytes' order;
// it holds for any such texts in both languages.
TEST(DraftListIdsOrder, PlainSerialsCollateAsTheirBytes)
{
    const std::string alphabet = " -./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        for (std::size_t n = next() % 7; n > 0; --n)
            text += alphabet[next() % alphabet.size()];
        texts.push_back(text);
    }
    for (const char* lang : {"en", "fr"}) {
        const CollationKeys keys(lang);
        for (std::size_t i = 1; i < texts.size(); ++i) {
            const std::string& a = texts[i - 1];
            const std::string& b = texts[i];
            EXPECT_EQ(a < b, keys.key(a) < keys.key(b)) << lang << " '" << a << "' '" << b << "'";
            EXPECT_EQ(a == b, keys.key(a) == keys.key(b)) << lang << " '" << a << "' '" << b << "'";
        }
    }
}

TEST_P(DraftListIdsFilled, SerialsSortAsTheLoadedListDidAlongTheIndexOrNot)
{
    fill_drafts(0);
    Connection conn(DB_PATH);
    conn.execute(
        "INSERT INTO drafts (id, serial, payee_id, drawer_id) VALUES (1, 'BD-10', 1, 1), (2, NULL, 1, 1), "
        "(3, 'BD-9', 1, 1), (4, '', 1, 1), (5, 'BD-1', 1, 1), (6, NULL, 1, 1), (7, '2024/7', 1, 1), "
        "(8, 'BD 1', 1, 1), (9, 'BD.1', 1, 1), (10, 'BD', 1, 1), (11, 'A-1', 1, 1), (12, '10', 1, 1)");
    for (const char* odd : {"", "bd-3", "É-1", "B_1"}) {
        SCOPED_TRACE(odd);
        if (*odd)
            conn.execute("INSERT INTO drafts (id, serial, payee_id, drawer_id) VALUES (13, ?, 1, 1) "
                         "ON CONFLICT (id) DO UPDATE SET serial = excluded.serial",
                         {std::string(odd)});
        for (const char* lang : {"en", "fr"}) {
            ScopedLanguage language(lang);
            for (bool descending : {false, true})
                EXPECT_EQ(list_ids({"", col(kSerial), descending, lang}),
                          oracle_ids("", col(kSerial), descending, lang))
                    << lang << (descending ? " desc" : " asc");
        }
    }
}

// The first screen is told once, with the ids the whole list starts with,
// for registers smaller than, as large as and larger than a screen.
TEST_P(DraftListIdsFilled, FirstScreenHoldsTheFirstIdsOfTheList)
{
    constexpr std::size_t kScreen = 200;
    for (std::int64_t n : {0, 1, 200, 201, 450}) {
        SCOPED_TRACE(n);
        fill_drafts(n);
        for (const DraftListRequest& request :
             {DraftListRequest{"", std::nullopt, false, "fr"}, DraftListRequest{"", col(kSerial), true, "fr"},
              DraftListRequest{"", col(kPayee), false, "fr"}, DraftListRequest{"", col(kAmount), false, "fr"},
              DraftListRequest{"", col(kAmount), true, "fr"}, DraftListRequest{"S-", std::nullopt, false, "fr"},
              DraftListRequest{"S-", col(kAmount), false, "fr"}}) {
            Connection conn(DB_PATH);
            QueryCancel cancel;
            std::vector<Ids> told;
            const Ids all = draft_list_ids(
                conn, request, cancel, [&](const Ids& ids) { told.push_back(ids); }, kScreen);
            EXPECT_EQ(all.size(), static_cast<std::size_t>(n));
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0], Ids(all.begin(), all.begin() + std::min(kScreen, all.size())));
        }
        EXPECT_EQ(list_ids({"", std::nullopt, false, "fr"}), newest_first(n));
    }
}

// The first screen comes while the query still runs: a cancel from it stops
// the rest, and the call says so rather than return a partial list.
TEST_P(DraftListIdsFilled, FirstScreenComesBeforeTheRestAndACancelThenDiscardsIt)
{
    fill_drafts(5000);
    for (const DraftListRequest& request :
         {DraftListRequest{"", std::nullopt, false, "fr"}, DraftListRequest{"", col(kSerial), false, "fr"},
          DraftListRequest{"", col(kPayee), true, "fr"}, DraftListRequest{"S-1", std::nullopt, false, "fr"}}) {
        SCOPED_TRACE(request.search + " " + std::to_string(request.sort_column.value_or(-1)));
        Connection conn(DB_PATH);
        QueryCancel cancel;
        std::size_t shown = 0;
        EXPECT_THROW(draft_list_ids(
                         conn, request, cancel,
                         [&](const Ids& ids) {
                             shown = ids.size();
                             cancel.cancel();
                         },
                         100),
                     QueryCancelled);
        EXPECT_EQ(shown, 100u);
    }
}

// Blocks the statement running on the connection at its first progress
// call until the other thread has cancelled, so that the cancel lands
// mid-query, and counts the progress calls made after it.
struct PausedQuery {
    std::mutex mutex;
    std::condition_variable changed;
    bool pause = true;
    bool running = false;
    bool cancelled = false;
    int calls = 0;

    static int on_progress(void* self)
    {
        auto* q = static_cast<PausedQuery*>(self);
        std::unique_lock lock(q->mutex);
        ++q->calls;
        if (q->pause && !q->running) {
            q->running = true;
            q->calls = 0;
            q->changed.notify_all();
            q->changed.wait(lock, [q] { return q->cancelled; });
        }
        return 0;
    }
};

TEST(DraftListCancel, ACancelFromAnotherThreadStopsTheRunningQuery)
{
    testing::TempAppDir dir;
    init_db(DB_PATH);
    fill_drafts(5000);
    for (const DraftListRequest& request :
         {DraftListRequest{"", std::nullopt, false, "fr"}, DraftListRequest{"", col(kSerial), false, "fr"},
          DraftListRequest{"", col(kPayee), false, "fr"}, DraftListRequest{"", col(kAmount), false, "fr"},
          DraftListRequest{"S-", col(kPayee), true, "fr"}, DraftListRequest{"S-", 0, false, "fr"}}) {
        SCOPED_TRACE(request.search + " " + std::to_string(request.sort_column.value_or(-1)));
        Connection conn(DB_PATH);
        // A whole run first, unpaused: the measure of a query not stopped.
        PausedQuery whole;
        whole.pause = false;
        sqlite3_progress_handler(conn.handle(), 20, &PausedQuery::on_progress, &whole);
        QueryCancel first;
        ASSERT_FALSE(draft_list_ids(conn, request, first).empty());

        QueryCancel cancel;
        PausedQuery paused;
        sqlite3_progress_handler(conn.handle(), 20, &PausedQuery::on_progress, &paused);
        std::thread canceller([&] {
            std::unique_lock lock(paused.mutex);
            paused.changed.wait(lock, [&] { return paused.running; });
            cancel.cancel();
            paused.cancelled = true;
            paused.changed.notify_all();
        });
        bool told = false;
        EXPECT_THROW(draft_list_ids(
                         conn, request, cancel, [&](const Ids&) { told = true; }, 10000),
                     QueryCancelled);
        canceller.join();
        sqlite3_progress_handler(conn.handle(), 0, nullptr, nullptr);
        EXPECT_FALSE(told) << "a cancelled list shows nothing";
        EXPECT_LT(paused.calls * 10, whole.calls) << "the statement stopped rather than ran to its end";
        // The connection is still good for the next request.
        QueryCancel next;
        EXPECT_EQ(draft_list_ids(conn, {"", std::nullopt, false, "fr"}, next).size(), 5000u);
    }
}

// A server stops the statement it runs when the cancel comes from another
// thread: here the list waits on a lock another clerk holds, and the call
// ends as cancelled, not as an error; the connection then serves the next
// request. The search's refresh is never stopped: it is done beforehand.
TEST_P(DraftListIdsFilled, ACancelStopsTheStatementTheServerRuns)
{
    if (!on_server())
        GTEST_SKIP() << "a file's running statement is stopped in DraftListCancel";
    fill_drafts(50);
    for (const DraftListRequest& request :
         {DraftListRequest{"", std::nullopt, false, "fr"}, DraftListRequest{"", col(kPayee), false, "fr"},
          DraftListRequest{"S-1", col(kAmount), true, "fr"}, DraftListRequest{"S-2", std::nullopt, false, "fr"}}) {
        SCOPED_TRACE(request.search + " " + std::to_string(request.sort_column.value_or(-1)));
        Connection conn(DB_PATH);
        refresh_search_index(conn);
        const std::int64_t pid = conn.server()->backend_pid();
        QueryCancel cancel;
        {
            Connection holder(DB_PATH);
            Transaction lock(holder);
            holder.execute("LOCK TABLE drafts, search_texts IN ACCESS EXCLUSIVE MODE");
            std::thread canceller([&] {
                Connection watch(DB_PATH);
                // Bounded: a list that never waits on the lock fails the
                // test below instead of hanging it.
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (watch.query("SELECT 1 FROM pg_stat_activity WHERE pid = ? AND wait_event_type = 'Lock'", {pid})
                           .empty() &&
                       std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                cancel.cancel();
            });
            {
                // As the list's window runs it.
                CancelScope scope(cancel, conn);
                EXPECT_THROW(draft_list_ids(conn, request, cancel), QueryCancelled);
            }
            canceller.join();
        }
        QueryCancel next;
        EXPECT_EQ(draft_list_ids(conn, request, next), list_ids(request));
        EXPECT_FALSE(list_ids(request).empty());
    }
}

TEST_P(DraftListIdsFilled, ARequestCancelledBeforeItStartsReadsNothing)
{
    fill_drafts(3);
    Connection conn(DB_PATH);
    for (const DraftListRequest& request :
         {DraftListRequest{"", std::nullopt, false, "fr"}, DraftListRequest{"S", col(kDate), false, "fr"}}) {
        QueryCancel cancel;
        cancel.cancel();
        bool told = false;
        EXPECT_THROW(draft_list_ids(conn, request, cancel, [&](const Ids&) { told = true; }), QueryCancelled);
        EXPECT_FALSE(told);
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, DraftListIdsFilled, testing::both_stores(), testing::store_name);

}  // namespace
}  // namespace bank_draft
