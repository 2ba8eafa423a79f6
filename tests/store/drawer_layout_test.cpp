#include "store/drawer_layout.h"

#include "app_paths.h"
#include "store/database.h"
#include "store/schema.h"
#include "support/register_stores.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

namespace bank_draft {
namespace {

using testing::AppDirTest;

std::int64_t drawer(Connection& conn, const char* name)
{
    conn.execute("INSERT INTO drawers (drawer_name) VALUES (?)", {std::string(name)});
    return conn.last_insert_id();
}

std::int64_t draft(Connection& conn, std::int64_t drawer_id, const char* serial)
{
    conn.execute("INSERT INTO drafts (serial, drawer_id) VALUES (?, ?)", {std::string(serial), drawer_id});
    return conn.last_insert_id();
}

// A server register has no folder: the program's stands for it, as a
// file's folder is the program's.
class DrawerLayoutLinkTest : public testing::StoreTest {};
INSTANTIATE_TEST_SUITE_P(Stores, DrawerLayoutLinkTest, testing::both_stores(), testing::store_name);

TEST_P(DrawerLayoutLinkTest, SetReplacedClearedAndFoundThroughTheDraft)
{
    Connection conn(DB_PATH);
    const auto a = drawer(conn, "A");
    const auto b = drawer(conn, "B");
    const auto bill_a = draft(conn, a, "S1");
    const auto bill_b = draft(conn, b, "S2");

    EXPECT_EQ(drawer_layout(conn, a), std::nullopt);
    set_drawer_layout(conn, a, "/forms/a.json");
    set_drawer_layout(conn, a, "/forms/a2.json");
    EXPECT_EQ(drawer_layout(conn, a), "/forms/a2.json");
    EXPECT_EQ(draft_layout(conn, bill_a), "/forms/a2.json");
    EXPECT_EQ(draft_layout(conn, bill_b), std::nullopt);
    // Only two drafts were inserted, so 999 names none: an unknown draft reads as no layout, not
    // as an error.
    EXPECT_EQ(draft_layout(conn, 999), std::nullopt);

    set_drawer_layout(conn, a, "");
    EXPECT_EQ(draft_layout(conn, bill_a), std::nullopt);
}

TEST_P(DrawerLayoutLinkTest, APathInsideTheProgramsFolderIsStoredRelativeAndReadBackFull)
{
    struct Case {
        std::string given;
        std::string stored;
        std::string read;
    };
    const std::string app = APP_DIR;
    // Being inside the folder is a matter of path parts, not of leading characters: with the
    // folder /x/app, /x/app2/a.json shares its first letters and /x/app/../a.json steps out of it,
    // so both stay as given. By contrast, forms/../bank_b.json ends up inside and is stored
    // shortened to bank_b.json.
    const Case cases[] = {
        {app + "/forms/bank_a.json", "forms/bank_a.json", app + "/forms/bank_a.json"},
        {app + "/form_layout.json", "form_layout.json", app + "/form_layout.json"},
        {app + "/forms/../bank_b.json", "bank_b.json", app + "/bank_b.json"},
        // Outside the folder: kept as given.
        {"/srv/forms/a.json", "/srv/forms/a.json", "/srv/forms/a.json"},
        {app + "2/a.json", app + "2/a.json", app + "2/a.json"},
        {app + "/../a.json", app + "/../a.json", app + "/../a.json"},
        // Relative already (typed, or stored by this version): against the folder.
        {"forms/c.json", "forms/c.json", app + "/forms/c.json"},
    };
    Connection conn(DB_PATH);
    const auto a = drawer(conn, "A");
    const auto bill = draft(conn, a, "S1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        set_drawer_layout(conn, a, c.given);
        // Read straight from the table, because drawer_layout returns the full path and would hide
        // what was stored. The drawer is the same in each round, so a single row also shows that
        // setting replaces the link.
        const auto rows = conn.query("SELECT layout_path FROM drawer_layouts WHERE drawer_id = ?", {a});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(value_text(rows[0].at(0)), c.stored);
        EXPECT_EQ(drawer_layout(conn, a), c.read);
        EXPECT_EQ(draft_layout(conn, bill), c.read);
    }
}

TEST_P(DrawerLayoutLinkTest, ADeletedDrawerTakesItsLinkAlong)
{
    Connection conn(DB_PATH);
    const auto a = drawer(conn, "A");
    set_drawer_layout(conn, a, "/forms/a.json");
    // Only the drawer is deleted here; its link has to go with it without a second statement.
    conn.execute("DELETE FROM drawers WHERE id = ?", {a});
    EXPECT_TRUE(conn.query("SELECT * FROM drawer_layouts").empty());
}

TEST_F(AppDirTest, TheDrawersTableOfAFileIsAsEarlierVersionsWroteIt)
{
    Connection conn(DB_PATH);
    std::vector<std::string> columns;
    // SQLite gives one row per column in table order, with the name at index 1.
    for (const auto& row : conn.query("PRAGMA table_info(drawers)"))
        columns.push_back(value_text(row.at(1)));
    EXPECT_EQ(columns, (std::vector<std::string>{"id", "drawer_name", "address", "location", "bank_name",
                                                 "bank_address", "account_number", "currency"}));
}

TEST_F(AppDirTest, AnEarlierDatabaseGainsTheTableOnStart)
{
    {
        // As a version before the table wrote it.
        Connection conn(DB_PATH);
        conn.execute("DROP TABLE drawer_layouts");
        // Zero is also what SQLite reports for a file whose user_version was never set.
        conn.execute("PRAGMA user_version = 0");
    }
    // The block above has closed its connection, so the upgrade starts with the file released.
    init_db(DB_PATH);
    Connection conn(DB_PATH);
    const auto a = drawer(conn, "A");
    // The link is written to drawer_layouts, so this passes only if init_db has made the dropped
    // table again.
    EXPECT_NO_THROW(set_drawer_layout(conn, a, "/forms/a.json"));
}

}  // namespace
}  // namespace bank_draft
