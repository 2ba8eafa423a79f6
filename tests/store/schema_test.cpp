#include "app_paths.h"
#include "errors.h"
#include "store/database.h"
#include "store/schema.h"
#include "support/fixed_clock.h"
#include "support/register_files.h"
#include "support/temp_app_dir.h"
#include "translations.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace bank_draft {
namespace {

using testing::TempAppDir;
namespace fs = std::filesystem;

// Tables as an earlier version of the program wrote them: the drafts table
// lacks `lacking` (a subset of invoice_date, invoice_number, observation).
void create_earlier_database(const std::vector<std::string>& lacking)
{
    // Closed on return, so a following init_db finds a finished file with no other connection on
    // it.
    Connection conn(DB_PATH);
    conn.execute("CREATE TABLE payees (id INTEGER PRIMARY KEY AUTOINCREMENT, payee_name TEXT NOT NULL, address TEXT)");
    conn.execute(
        "CREATE TABLE drawers (id INTEGER PRIMARY KEY AUTOINCREMENT, drawer_name TEXT NOT NULL, address TEXT, "
        "location TEXT, bank_name TEXT, bank_address TEXT, account_number TEXT, currency TEXT DEFAULT 'TND')");
    std::string cols = "id INTEGER PRIMARY KEY AUTOINCREMENT, serial TEXT UNIQUE, date TEXT, "
                       "payee_id INTEGER REFERENCES payees(id), drawer_id INTEGER REFERENCES drawers(id), "
                       "amount REAL, due_date TEXT";
    // The optional columns go where today's table has them, the invoice columns after due_date and
    // observation after purpose, so an empty list yields the full 14 columns in the usual order.
    for (const char* c : {"invoice_date", "invoice_number"})
        if (std::find(lacking.begin(), lacking.end(), c) == lacking.end())
            cols += std::string(", ") + c + " TEXT";
    cols += ", purpose TEXT";
    if (std::find(lacking.begin(), lacking.end(), "observation") == lacking.end())
        cols += ", observation TEXT";
    cols += ", status TEXT DEFAULT 'Active', created_at TEXT, updated_at TEXT";
    // No user_version is set, so the file reads as version 0. It also has neither a drawer_layouts
    // nor a print_history table.
    conn.execute("CREATE TABLE drafts (" + cols + ")");
    conn.execute("INSERT INTO payees (payee_name, address) VALUES ('P', 'addr')");
    // The dates are mixed on purpose: date and created_at are dashed with the day first and get
    // rewritten, while the year-first due_date and the slashed updated_at are already outside that
    // rule.
    conn.execute(
        "INSERT INTO drafts (serial, date, payee_id, amount, due_date, purpose, status, created_at, updated_at) "
        "VALUES ('BD-1', '15-01-2024', 1, 12.5, '2024-02-15', 'goods', 'Payée', '15-01-2024 09:30:05', "
        "'15/01/2024 09:30:05')");
}

// Column 1 of table_info is the name, and the rows come in table order, so callers can check
// positions as well as presence.
std::vector<std::string> draft_columns()
{
    Connection conn(DB_PATH);
    std::vector<std::string> out;
    for (const auto& row : conn.query("PRAGMA table_info(drafts)"))
        out.push_back(value_text(row.at(1)));
    return out;
}

// rfind with position 0 can match only at the start of the name, which makes it a prefix test. The
// register itself lacks the suffix and isn't counted.
std::vector<std::string> backups(const TempAppDir& dir)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("bank_drafts.db.backup_", 0) == 0)
            out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The start refuses the register with `said` and leaves it byte for byte,
// without a dated copy.
void expect_refused_untouched(const TempAppDir& dir, const std::string& before, const std::string& said)
{
    // The caller must have read `before` ahead of this call. Only DbError counts as a refusal;
    // another exception leaves the helper and fails the test.
    try {
        init_db(DB_PATH);
        ADD_FAILURE() << "accepted; expected: " << said;
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find(said), std::string::npos) << e.what();
    }
    EXPECT_TRUE(dir.read("bank_drafts.db") == before) << said;
    EXPECT_TRUE(backups(dir).empty());
}

// Uses a short-lived connection, so no lock is held when the test calls init_db next.
int file_version(const std::string& path)
{
    Connection conn(path);
    return schema_version(conn);
}

// Gives each test an empty directory and a fixed clock. No register is made here, since how the
// file looks before init_db is what the tests vary.
class SchemaTest : public ::testing::Test {
protected:
    // The clock is installed for the whole program and not for the fixture, so it has to be taken
    // out again before other tests run.
    void TearDown() override { set_clock(nullptr); }
    TempAppDir dir;
    // Kept as a pointer so that a test can move the time forward between two starts.
    std::shared_ptr<testing::FixedClock> clock = testing::install_fixed_clock(2024, 1, 15, 9, 30, 5);
};

TEST_F(SchemaTest, AFreshDatabaseGetsEveryColumnAndNoCopy)
{
    init_db(DB_PATH);
    ASSERT_TRUE(fs::exists(DB_PATH));
    EXPECT_EQ(draft_columns(),
              (std::vector<std::string>{"id", "serial", "date", "payee_id", "drawer_id", "amount", "due_date",
                                        "invoice_date", "invoice_number", "purpose", "observation", "status",
                                        "created_at", "updated_at"}));
    // The second start finds a register that is already current, so it has nothing to complete and
    // no reason to make a copy.
    init_db(DB_PATH);
    EXPECT_TRUE(backups(dir).empty());
    EXPECT_EQ(file_version(DB_PATH), SCHEMA_VERSION);

    // Defaults, and identities that are never reused.
    Connection conn(DB_PATH);
    conn.execute("INSERT INTO drawers (drawer_name) VALUES ('D')");
    conn.execute("INSERT INTO drafts (serial) VALUES ('BD-1')");
    // Without a lasting counter SQLite would give the freed id 1 to BD-2. The expected 2 shows
    // that the table remembers ids of deleted rows.
    conn.execute("DELETE FROM drafts");
    conn.execute("INSERT INTO drafts (serial) VALUES ('BD-2')");
    // The two tables are joined without a condition, which gives one row because each holds one.
    auto rows = conn.query("SELECT d.id, d.status, dr.currency FROM drafts d, drawers dr");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(value_text(rows[0][0]), "2");
    EXPECT_EQ(value_text(rows[0][1]), "Active");
    EXPECT_EQ(value_text(rows[0][2]), "TND");
}

TEST_F(SchemaTest, AnEarlierDatabaseIsCopiedThenCompletedOnce)
{
    // The columns a register lacks and the order expected afterwards. SQLite appends an added
    // column at the end of the table, so a completed register orders its columns differently from
    // a fresh one, and code has to address them by name.
    struct Case {
        std::vector<std::string> lacking;
        std::vector<std::string> tail;  // the last columns after migration
    };
    const Case cases[] = {
        {{"observation"}, {"created_at", "updated_at", "observation"}},
        {{"invoice_date", "invoice_number", "observation"},
         {"updated_at", "invoice_date", "invoice_number", "observation"}},
    };
    for (const auto& c : cases) {
        TempAppDir fresh;
        // The previous round moved its clock on by 60 seconds, so a new one is installed to get
        // the same copy name again.
        clock = testing::install_fixed_clock(2024, 1, 15, 9, 30, 5);
        create_earlier_database(c.lacking);

        init_db(DB_PATH);
        ASSERT_EQ(backups(fresh), std::vector<std::string>{"bank_drafts.db.backup_20240115093005"});
        {
            // The copy is the register before any change: its columns and its dashed date.
            Connection kept(fresh.file("bank_drafts.db.backup_20240115093005"));
            EXPECT_EQ(value_text(kept.query("PRAGMA integrity_check").at(0).at(0)), "ok");
            // Today's table has 14 columns, so the copies have 13 in the first case and 11 in the
            // second: the copy was made before any column was added.
            EXPECT_EQ(kept.query("PRAGMA table_info(drafts)").size(), 14 - c.lacking.size());
            EXPECT_EQ(value_text(kept.query("SELECT date FROM drafts").at(0).at(0)), "15-01-2024");
            // In this mode the copy is complete in a single file and doesn't depend on a log
            // beside it.
            EXPECT_EQ(value_text(kept.query("PRAGMA journal_mode").at(0).at(0)), "delete");
        }
        EXPECT_EQ(file_version(fresh.file("bank_drafts.db.backup_20240115093005")), 0);
        EXPECT_EQ(file_version(DB_PATH), SCHEMA_VERSION);
        auto cols = draft_columns();
        EXPECT_EQ(cols.size(), 14u);
        EXPECT_EQ(std::vector<std::string>(cols.end() - static_cast<long>(c.tail.size()), cols.end()), c.tail);

        Connection conn(DB_PATH);
        auto rows = conn.query("SELECT serial, amount, status, date, observation, purpose FROM drafts");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(value_text(rows[0][0]), "BD-1");
        EXPECT_EQ(value_number(rows[0][1]), 12.5);
        EXPECT_EQ(value_text(rows[0][2]), "Payée");
        EXPECT_EQ(value_text(rows[0][3]), "15/01/2024");
        EXPECT_TRUE(is_null(rows[0][4]));
        EXPECT_EQ(value_text(rows[0][5]), "goods");

        // With the time moved on, a needless second copy would get a name of its own and be
        // counted, not collide with the first.
        clock->advance(std::chrono::seconds(60));
        init_db(DB_PATH);
        EXPECT_EQ(backups(fresh).size(), 1u);
    }
}

TEST_F(SchemaTest, DashedDatesAreRewrittenInTheirFirstTenCharactersOnly)
{
    init_db(DB_PATH);
    // Texts of 10 and of 19 characters are rewritten when the dashes stand in the right places.
    // The 9 characters of 15-1-2024 and the 15 of 15-01-2024 9:30 fit neither length and stay. The
    // last entry takes 12 bytes but has 10 characters, so it is rewritten.
    const std::pair<const char*, const char*> cases[] = {
        {"15-01-2024", "15/01/2024"},
        {"15-01-2024 09:30:05", "15/01/2024 09:30:05"},
        {"15-01-2024 09-30-05", "15/01/2024 09-30-05"},
        {"2024-01-15", "2024-01-15"},  // third character is not '-'
        {"15-1-2024", "15-1-2024"},    // 9 characters
        {"15-01-2024 9:30", "15-01-2024 9:30"},
        {"15/01/2024", "15/01/2024"},
        {"\xC3\xA9\xC3\xA9-01-2024", "\xC3\xA9\xC3\xA9/01/2024"},  // lengths count characters
    };
    {
        Connection conn(DB_PATH);
        int n = 0;
        // ?1 puts the same text into five date columns, so one case covers them all. ?2 is the
        // serial, which is unique and therefore numbered.
        for (const auto& [in, out] : cases)
            conn.execute("INSERT INTO drafts (serial, date, due_date, invoice_date, created_at, updated_at) "
                         "VALUES (?2, ?1, ?1, ?1, ?1, ?1)",
                         {std::string(in), "BD-" + std::to_string(++n)});
        // A draft without dates has to keep its NULLs and not receive empty texts.
        conn.execute("INSERT INTO drafts (serial) VALUES ('BD-null')");
    }
    // The register is already at the current version here, so the date rewrite is not tied to a
    // version step. It runs without a dated copy, as the last check of this test confirms.
    init_db(DB_PATH);
    init_db(DB_PATH);  // a second start changes nothing more
    Connection conn(DB_PATH);
    auto rows = conn.query("SELECT date, due_date, invoice_date, created_at, updated_at FROM drafts ORDER BY id");
    // One row for each case plus the one with NULLs. Ordering by id keeps the rows in step with
    // the cases.
    ASSERT_EQ(rows.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        for (const auto& v : rows[i])
            EXPECT_EQ(value_text(v), cases[i].second) << cases[i].first;
    for (const auto& v : rows.back())
        EXPECT_TRUE(is_null(v));
    EXPECT_TRUE(backups(dir).empty());
}

TEST_F(SchemaTest, AFailedStartLeavesTheFileAsItWas)
{
    // A migration whose date rewrite is refused: the added column goes too.
    create_earlier_database({"observation"});
    {
        Connection conn(DB_PATH);
        conn.execute("CREATE TRIGGER frozen BEFORE UPDATE ON drafts BEGIN SELECT RAISE(ABORT, 'frozen'); END");
    }
    const std::string before = dir.read("bank_drafts.db");
    EXPECT_THROW(init_db(DB_PATH), DbError);
    // Three checks for one promise: the bytes are the same, drafts still has 13 columns because
    // observation wasn't added, and the version is still 0.
    EXPECT_EQ(dir.read("bank_drafts.db"), before);
    EXPECT_EQ(draft_columns().size(), 13u);
    EXPECT_EQ(file_version(DB_PATH), 0);

    // A file that is not a database.
    TempAppDir other;
    // The newer directory has taken over DB_PATH, so this file is the one the next start opens.
    other.write("bank_drafts.db", "not a database, but the user's file all the same\n");
    EXPECT_THROW(init_db(DB_PATH), DbError);
    EXPECT_EQ(other.read("bank_drafts.db"), "not a database, but the user's file all the same\n");
    EXPECT_TRUE(backups(other).empty());
}

TEST_F(SchemaTest, ADamagedRegisterIsRefusedBeforeAnythingIsWrittenToIt)
{
    // An earlier register, which the start would otherwise copy and complete,
    // with enough payees to span pages, one of them then damaged.
    create_earlier_database({"observation"});
    {
        // 2000 addresses of 100 characters come to more than 200,000 bytes. The middle of the file
        // therefore lies far behind the first page, and the damage hits table content while the
        // file still opens as a database.
        Connection conn(DB_PATH);
        conn.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                     "INSERT INTO payees (payee_name, address) SELECT 'payee ' || i, printf('%.*c', 100, 'a') FROM n");
    }
    const std::string damaged = testing::damaged_in_the_middle(dir.read("bank_drafts.db"));
    dir.write("bank_drafts.db", damaged);

    EXPECT_THROW(init_db(DB_PATH), DbError);
    EXPECT_TRUE(dir.read("bank_drafts.db") == damaged);
    EXPECT_TRUE(backups(dir).empty());
    // SQLite keeps a -journal file while it changes a register in this mode, so one left behind
    // would betray a write that was begun.
    EXPECT_FALSE(fs::exists(DB_PATH + "-journal"));
}

// A start skips reading every page only for the file exactly as the program
// noted it left it: once anything changed it, damage is looked for again.
TEST_F(SchemaTest, ARegisterDamagedSinceTheProgramLeftItIsRefused)
{
    init_db(DB_PATH);
    {
        Connection conn(DB_PATH);
        conn.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                     "INSERT INTO payees (payee_name, address) SELECT 'payee ' || i, printf('%.*c', 100, 'a') FROM n");
    }
    note_register_as_left(DB_PATH);
    EXPECT_NO_THROW(init_db(DB_PATH));
    const std::string damaged = testing::damaged_in_the_middle(dir.read("bank_drafts.db"));
    dir.write("bank_drafts.db", damaged);
    EXPECT_THROW(init_db(DB_PATH), DbError);
    EXPECT_TRUE(dir.read("bank_drafts.db") == damaged);
}

TEST_F(SchemaTest, AStartRefusesARegisterThatWouldActOnTheProgramsWritesNamingWhy)
{
    struct Case {
        std::map<std::string, std::string> replaced;
        std::vector<std::string> extra;
        std::string said;
    };
    // The names in a refusal are sorted and joined with a comma, so keep comes before times_ten
    // although it was created second. The file with a notes table but no payees shows that a
    // missing table isn't simply made when the file already holds others.
    const Case cases[] = {
        {{},
         {"CREATE TRIGGER times_ten AFTER UPDATE OF status ON drafts "
          "BEGIN UPDATE drafts SET amount = amount * 10 WHERE id = new.id; END",
          "CREATE TRIGGER keep BEFORE DELETE ON drafts BEGIN SELECT RAISE(IGNORE); END"},
         t("err_register_foreign_objects", {{"names", "keep, times_ten"}})},
        {{}, {"CREATE VIEW cheap AS SELECT * FROM drafts"}, t("err_register_foreign_objects", {{"names", "cheap"}})},
        {{{"drawer_layouts", "CREATE TABLE drawer_layouts (drawer_id INTEGER PRIMARY KEY, path TEXT)"}},
         {},
         t("err_register_table_shape", {{"table", "drawer_layouts"}, {"column", "path"}})},
        {{{"drafts", "CREATE TABLE drafts (id TEXT PRIMARY KEY, serial TEXT, date TEXT, payee_id INTEGER, "
                     "drawer_id INTEGER, amount REAL, due_date TEXT, purpose TEXT, status TEXT, created_at TEXT, "
                     "updated_at TEXT)"}},
         {},
         t("err_register_table_shape", {{"table", "drafts"}, {"column", "id"}})},
        {{{"payees", ""}}, {"CREATE TABLE notes (text TEXT)"}, t("err_register_no_table", {{"table", "payees"}})},
        // No table at all, but a view where the program would make one.
        {{{"payees", ""}, {"drawers", ""}, {"drafts", ""}, {"drawer_layouts", ""}},
         {"CREATE VIEW payees AS SELECT 1 AS id, 'x' AS payee_name, NULL AS address"},
         t("err_register_foreign_objects", {{"names", "payees"}})},
    };
    for (const auto& c : cases) {
        TempAppDir fresh;
        testing::make_register(DB_PATH, c.replaced, c.extra);
        // Read after make_register has finished, so these are the bytes that the start finds.
        const std::string before = fresh.read("bank_drafts.db");
        expect_refused_untouched(fresh, before, c.said);
    }
}

TEST_F(SchemaTest, ARegisterLeftInWriteAheadLogModeBecomesAnOrdinaryFile)
{
    // The mode is stored in the file and would stay on for later connections. The start has to
    // switch it off and still keep the row written while it was on.
    testing::make_register(DB_PATH, {}, {"PRAGMA journal_mode = WAL", "INSERT INTO payees (payee_name) VALUES ('Ali')"});
    init_db(DB_PATH);
    Connection conn(DB_PATH);
    EXPECT_EQ(value_text(conn.query("PRAGMA journal_mode").at(0).at(0)), "delete");
    EXPECT_EQ(value_text(conn.query("SELECT payee_name FROM payees").at(0).at(0)), "Ali");
}

// A start on a register at the current version reads it and writes nothing:
// no dated copy, not a byte, not even its time stamp.
TEST_F(SchemaTest, ARegisterAtTheCurrentVersionIsNotWrittenToAtStart)
{
    init_db(DB_PATH);
    {
        Connection conn(DB_PATH);
        conn.execute("INSERT INTO payees (payee_name) VALUES ('Ali')");
        // The date is already slashed. A dashed one would be rewritten at the start, and the file
        // would then change for a reason this test isn't about.
        conn.execute("INSERT INTO drafts (serial, date, payee_id) VALUES ('BD-1', '15/01/2024', 1)");
    }
    // A later version's register is used as it is, too.
    for (const int version : {SCHEMA_VERSION, SCHEMA_VERSION + 1}) {
        {
            Connection conn(DB_PATH);
            // Setting the number writes to the file, so the time stamp and the bytes are taken
            // after this connection has closed.
            conn.execute("PRAGMA user_version = " + std::to_string(version));
        }
        // Set an hour back so that even a write within the same tick of the file system's clock
        // would visibly change the stamp.
        const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(1);
        fs::last_write_time(DB_PATH, old_time);
        const std::string before = dir.read("bank_drafts.db");
        // Moved on so that a dated copy, if one were made, would carry a time of its own.
        clock->advance(std::chrono::seconds(60));
        init_db(DB_PATH);
        EXPECT_TRUE(dir.read("bank_drafts.db") == before) << version;
        EXPECT_EQ(fs::last_write_time(DB_PATH), old_time) << version;
        EXPECT_TRUE(backups(dir).empty()) << version;
        EXPECT_EQ(file_version(DB_PATH), version);
    }
}

// A file that says it is current but lacks what a step would have added is
// refused as it is, rather than failing later on a missing column.
TEST_F(SchemaTest, ARegisterThatClaimsTheCurrentVersionWithoutItsShapeIsRefused)
{
    struct Case {
        std::vector<std::string> lacking;
        std::string said;
    };
    // Both files lack drawer_layouts, yet the first is refused for the observation column: the
    // shape of drafts is checked before that table is missed. The second has its 14 draft columns,
    // so the check gets as far as the table.
    const Case cases[] = {
        {{"observation"}, t("err_register_table_shape", {{"table", "drafts"}, {"column", "observation"}})},
        {{}, t("err_register_no_table", {{"table", "drawer_layouts"}})},
    };
    for (const Case& c : cases) {
        TempAppDir fresh;
        create_earlier_database(c.lacking);  // no drawer_layouts table
        // Only the number is raised, so the file now claims steps it never went through. The
        // temporary connection closes with the statement, before the bytes are read.
        Connection(DB_PATH).execute("PRAGMA user_version = " + std::to_string(SCHEMA_VERSION));
        const std::string before = fresh.read("bank_drafts.db");
        expect_refused_untouched(fresh, before, c.said);
    }
}

// Step 0 to 1 from a register as the program wrote it before the version was
// recorded: today's tables, version 0. Only the version changes, after the
// dated copy; the rows are what they were.
TEST_F(SchemaTest, AnUnversionedRegisterOfTodaysShapeIsCopiedThenNumbered)
{
    const std::string old_copy = "bank_drafts.db.backup_20240115093005";
    testing::make_register(DB_PATH, {}, {"INSERT INTO payees (payee_name) VALUES ('Ali')",
                                         "INSERT INTO drafts (serial, date, payee_id) VALUES ('BD-1', '15-01-2024', 1)",
                                         "INSERT INTO drawers (drawer_name) VALUES ('D')",
                                         "INSERT INTO drawer_layouts (drawer_id, layout_path) VALUES (1, 'x.json')"});
    // Makes sure of the starting point: a register already numbered as current would get no dated
    // copy, and the checks below would fail for the wrong reason.
    ASSERT_EQ(file_version(DB_PATH), 0);
    init_db(DB_PATH);
    ASSERT_EQ(backups(dir), std::vector<std::string>{old_copy});
    // The copy keeps version 0, which shows that it was made before the number was written.
    EXPECT_EQ(file_version(dir.file(old_copy)), 0);
    EXPECT_EQ(file_version(DB_PATH), SCHEMA_VERSION);
    Connection conn(DB_PATH);
    // Inserted as 15-01-2024: the start rewrites dashed dates along with setting the version, so
    // this value differs from the inserted one.
    EXPECT_EQ(value_text(conn.query("SELECT date FROM drafts").at(0).at(0)), "15/01/2024");
    EXPECT_EQ(value_text(conn.query("SELECT payee_name FROM payees").at(0).at(0)), "Ali");
    EXPECT_EQ(value_text(conn.query("SELECT layout_path FROM drawer_layouts").at(0).at(0)), "x.json");
}

// Step 0 to 1 from the oldest shape: no drawer_layouts table, draft columns
// missing; and from a file whose version is no number of ours.
TEST_F(SchemaTest, AnUnversionedRegisterOfAnEarlierShapeIsCompletedAndNumbered)
{
    // user_version is a signed number, so a file can hold -5. It is treated like 0, as a register
    // that still needs the steps.
    for (const int recorded : {0, -5}) {
        TempAppDir fresh;
        create_earlier_database({"invoice_date", "invoice_number", "observation"});
        {
            Connection conn(DB_PATH);
            conn.execute("PRAGMA user_version = " + std::to_string(recorded));
        }
        init_db(DB_PATH);
        EXPECT_EQ(backups(fresh).size(), 1u) << recorded;
        EXPECT_EQ(file_version(DB_PATH), SCHEMA_VERSION) << recorded;
        EXPECT_EQ(draft_columns().size(), 14u) << recorded;
        Connection conn(DB_PATH);
        // create_earlier_database makes no such table, so finding it here shows that the start
        // added it.
        EXPECT_FALSE(conn.query("SELECT name FROM sqlite_schema WHERE name = 'drawer_layouts'").empty()) << recorded;
        EXPECT_EQ(value_text(conn.query("SELECT date FROM drafts").at(0).at(0)), "15/01/2024") << recorded;
    }
}

// Step 1 to 2 from a register as version 1 wrote it: every table but the
// print history, user_version 1. The dated copy comes first and stays at
// version 1; the rows are kept and the history starts empty.
TEST_F(SchemaTest, AVersionOneRegisterGetsThePrintHistoryAfterTheDatedCopy)
{
    const std::string old_copy = "bank_drafts.db.backup_20240115093005";
    testing::make_register(DB_PATH, {{"print_history", ""}},
                           {"INSERT INTO payees (payee_name) VALUES ('Ali')",
                            "INSERT INTO drafts (serial, date, payee_id) VALUES ('BD-1', '15/01/2024', 1)",
                            "PRAGMA user_version = 1"});
    init_db(DB_PATH);
    ASSERT_EQ(backups(dir), std::vector<std::string>{old_copy});
    EXPECT_EQ(file_version(dir.file(old_copy)), 1);
    {
        Connection copy(dir.file(old_copy));
        EXPECT_TRUE(copy.query("SELECT name FROM sqlite_schema WHERE name = 'print_history'").empty());
    }
    EXPECT_EQ(file_version(DB_PATH), SCHEMA_VERSION);
    Connection conn(DB_PATH);
    EXPECT_EQ(value_text(conn.query("SELECT serial FROM drafts").at(0).at(0)), "BD-1");
    EXPECT_EQ(value_text(conn.query("SELECT count(*) FROM print_history").at(0).at(0)), "0");
    conn.execute("INSERT INTO print_history (draft_id, serial, state) VALUES (1, 'BD-1', 'sent')");
}

// The rule that lets an earlier program open a later file: a table it does
// not know (as the print history is to version 1) neither stops the start nor
// is touched, and a file of a later version is not written to.
TEST_F(SchemaTest, ALaterVersionsOwnTableDoesNotStopTheStart)
{
    // The program's own tables are in place and the number is one above the current version, so
    // later_notes is the only thing the start doesn't know.
    testing::make_register(DB_PATH, {},
                           {"CREATE TABLE later_notes (id INTEGER PRIMARY KEY, note TEXT)",
                            "INSERT INTO later_notes (note) VALUES ('kept')",
                            "PRAGMA user_version = " + std::to_string(SCHEMA_VERSION + 1)});
    const std::string before = dir.read("bank_drafts.db");
    init_db(DB_PATH);
    // Equal bytes cover the unknown table too, including its row.
    EXPECT_TRUE(dir.read("bank_drafts.db") == before);
    EXPECT_TRUE(backups(dir).empty());
}

// A version-2 file must hold the print history: it claims what step 2 adds.
TEST_F(SchemaTest, AVersionTwoRegisterWithoutThePrintHistoryIsRefused)
{
    // The same absent table is added to a version 1 file, as the test further up shows. Here the
    // number says the step was done already, so the start refuses and doesn't repair.
    testing::make_register(DB_PATH, {{"print_history", ""}}, {"PRAGMA user_version = 2"});
    const std::string before = dir.read("bank_drafts.db");
    expect_refused_untouched(dir, before, t("err_register_no_table", {{"table", "print_history"}}));
}

}  // namespace
}  // namespace bank_draft
