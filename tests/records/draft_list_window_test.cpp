#include "app_paths.h"
#include "query_cancel.h"
#include "records/draft_list_query.h"
#include "records/draft_store.h"

#include "store/database.h"
#include "store/list_indexes.h"
#include "store/schema.h"
#include "support/register_stores.h"
#include "support/scoped_language.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bank_draft {
namespace {

using Ids = std::vector<std::int64_t>;

constexpr std::size_t kWindow = 200;

std::vector<std::string> window_cells(const DraftListRows& rows, std::size_t row)
{
    std::vector<std::string> out;
    for (std::size_t c = 0; c < kDraftListCells; ++c)
        out.push_back(rows.text(row, static_cast<DraftListCell>(c)));
    return out;
}

// `n` drafts over three payees and two drawers, every seventh with a good
// sheet, every fifth naming a payee that is gone (on a server, which keeps
// every reference, none), in place of whatever the register held.
void fill_register(std::int64_t n)
{
    Connection conn(DB_PATH);
    for (const char* table : {"print_history", "drafts", "payees", "drawers"})
        conn.execute(std::string("DELETE FROM ") + table);
    if (!conn.is_server())
        conn.execute("PRAGMA foreign_keys = OFF");
    conn.execute("INSERT INTO payees (id, payee_name) VALUES (1, 'Acme'), (2, 'Bolt'), (3, 'Élan Sud')");
    conn.execute(
        "INSERT INTO drawers (id, drawer_name, bank_name, currency) VALUES (1, 'Ben Salah', 'BIAT', 'TND'), "
        "(2, 'Mejri', 'Attijari', 'EUR')");
    if (n == 0)
        return;
    if (conn.is_server())
        conn.execute(
            "INSERT INTO drafts (id, serial, date, due_date, payee_id, drawer_id, amount, invoice_number, "
            "invoice_date, status) SELECT i, 'S-' || i, to_char(1 + i % 28, 'FM00') || '/01/2025', "
            "to_char(1 + i % 28, 'FM00') || '/03/2025', CASE WHEN i % 5 = 0 THEN NULL ELSE 1 + i % 3 END, "
            "1 + i % 2, i * 1.25, 'F-' || i, NULL, CASE i % 2 WHEN 0 THEN 'Paid' ELSE 'En cours' END "
            "FROM generate_series(1, ?::bigint) i",
            {n});
    else
        conn.execute(
            "WITH RECURSIVE seq(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM seq WHERE i < ?) "
            "INSERT INTO drafts (id, serial, date, due_date, payee_id, drawer_id, amount, invoice_number, "
            "invoice_date, status) SELECT i, 'S-' || i, printf('%02d/01/2025', 1 + i % 28), "
            "printf('%02d/03/2025', 1 + i % 28), CASE WHEN i % 5 = 0 THEN 99 ELSE 1 + i % 3 END, 1 + i % 2, "
            "i * 1.25, 'F-' || i, NULL, CASE i % 2 WHEN 0 THEN 'Paid' ELSE 'En cours' END FROM seq",
            {n});
    conn.execute(
        "INSERT INTO print_history (draft_id, state) SELECT id, 'good' FROM drafts WHERE id % 7 = 0 "
        "UNION ALL SELECT id, 'spoiled' FROM drafts WHERE id % 3 = 0");
}

// The windows of a register of either kind.
class DraftListWindow : public testing::StoreTest {};

// Each window shows its drafts as the whole loaded list shows them, for
// registers empty, of one draft, of exactly one window and of one more, in
// the register's order and sorted.
TEST_P(DraftListWindow, WindowsShowTheirDraftsAsTheWholeListDoes)
{
    for (std::int64_t n : {0, 1, 200, 201}) {
        SCOPED_TRACE(n);
        ScopedLanguage language("en");
        fill_register(n);
        const DraftListRows whole = load_draft_list(DB_PATH, "");
        ASSERT_EQ(whole.size(), static_cast<std::size_t>(n));
        for (const std::optional<int> sort : {std::optional<int>{}, std::optional<int>{static_cast<int>(kPayee) + 1}}) {
            Connection conn(DB_PATH);
            QueryCancel cancel;
            const Ids ids = draft_list_ids(conn, {"", sort, true, "en"}, cancel);
            ASSERT_EQ(ids.size(), static_cast<std::size_t>(n));
            std::size_t shown = 0;
            for (std::size_t start = 0; start < ids.size(); start += kWindow) {
                const std::span<const std::int64_t> window(ids.data() + start, std::min(kWindow, ids.size() - start));
                const DraftListRows rows = draft_list_window(conn, window);
                EXPECT_EQ(rows.size(), window.size());
                for (std::int64_t id : window) {
                    const auto row = rows.find(id);
                    ASSERT_TRUE(row) << id;
                    EXPECT_EQ(window_cells(rows, *row), window_cells(whole, *whole.find(id))) << id;
                    EXPECT_EQ(rows.amount(*row), whole.amount(*whole.find(id)));
                }
                shown += rows.size();
            }
            EXPECT_EQ(shown, static_cast<std::size_t>(n));
        }
        Connection conn(DB_PATH);
        EXPECT_EQ(count_drafts(DB_PATH), n);
        EXPECT_TRUE(draft_list_window(conn, {}).empty());
    }
}

// What another program deleted between two fetches is absent from the next
// one; the window's other drafts, and its payees and drawers, still show.
TEST_P(DraftListWindow, ADraftDeletedBetweenTwoFetchesIsAbsent)
{
    ScopedLanguage language("en");
    fill_register(201);
    Connection conn(DB_PATH);
    QueryCancel cancel;
    const Ids ids = draft_list_ids(conn, {"", std::nullopt, false, "en"}, cancel);
    const DraftListRows first = draft_list_window(conn, std::span(ids).subspan(0, kWindow));
    ASSERT_EQ(first.size(), kWindow);

    Connection other(DB_PATH);
    other.execute("DELETE FROM drafts WHERE id IN (?, ?, ?)", {ids[0], ids[150], ids[200]});
    other.execute("UPDATE drafts SET serial = 'changed' WHERE id = ?", {ids[120]});

    const DraftListRows second = draft_list_window(conn, std::span(ids).subspan(100));
    EXPECT_EQ(second.size(), 99u);
    EXPECT_FALSE(second.find(ids[150]));
    EXPECT_FALSE(second.find(ids[200]));
    ASSERT_TRUE(second.find(ids[120]));
    EXPECT_EQ(second.text(*second.find(ids[120]), kSerial), "changed");
    for (std::size_t i = 100; i < ids.size(); ++i) {
        if (i != 150 && i != 200) {
            EXPECT_TRUE(second.find(ids[i])) << ids[i];
        }
    }
    // A draft kept in the window still shows its payee and drawer.
    const auto row = second.find(98);
    ASSERT_TRUE(row);
    EXPECT_EQ(second.text(*row, kPayee), "Élan Sud");
    EXPECT_EQ(second.text(*row, kDrawer), "Ben Salah");
    EXPECT_EQ(count_drafts(DB_PATH), 198);
}

// A window asks for drafts in the list's order, with ids that were never
// there among them; each is found by its id, marked as the history says.
TEST_P(DraftListWindow, FindsEachDraftOfAWindowInAnyOrder)
{
    ScopedLanguage language("fr");
    fill_register(30);
    Connection conn(DB_PATH);
    const Ids asked{7, 30, 1, 500, 14, 15, -3, 21, 25};
    const DraftListRows rows = draft_list_window(conn, asked);
    EXPECT_EQ(rows.size(), 7u);
    struct Case {
        std::int64_t id;
        const char* payee;
        const char* mark;
        const char* status;
    };
    const Case cases[] = {
        {7, "Bolt", "Oui", "En cours"}, {30, "", "", "Pay\u00e9e"},
        {1, "Bolt", "", "En cours"},    {14, "Élan Sud", "Oui", "Pay\u00e9e"},
        {15, "", "", "En cours"},       {21, "Acme", "Oui", "En cours"},
        {25, "", "", "En cours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const auto row = rows.find(c.id);
        ASSERT_TRUE(row);
        EXPECT_EQ(rows.id(*row), c.id);
        EXPECT_EQ(rows.text(*row, kPayee), c.payee);
        EXPECT_EQ(rows.text(*row, kGoodPrint), c.mark);
        EXPECT_EQ(rows.text(*row, kStatus), c.status);
    }
    EXPECT_FALSE(rows.find(500));
    EXPECT_FALSE(rows.find(-3));
    EXPECT_FALSE(rows.find(2));
}

INSTANTIATE_TEST_SUITE_P(Stores, DraftListWindow, testing::both_stores(), testing::store_name);

// Rows built in no id order are still found.
TEST(DraftListRowsFind, FindsRowsBuiltInAnyOrder)
{
    const std::vector<Ids> orders = {{}, {5}, {9, 4, 1}, {1, 4, 9}, {4, 9, 1, -2}};
    for (const Ids& order : orders) {
        DraftListRows rows;
        for (std::int64_t id : order)
            rows.begin_row(id, 0, std::nullopt, std::nullopt);
        for (std::size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(rows.find(order[i]), i) << order[i];
        for (std::int64_t absent : {0, 3, 10})
            EXPECT_FALSE(rows.find(absent)) << absent;
    }
}

}  // namespace
}  // namespace bank_draft
