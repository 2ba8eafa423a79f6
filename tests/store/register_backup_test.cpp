/*
 * Exercises backing up, restoring and refusing register files against real SQLite files in a
 * temporary directory. The fixture leaves a register at DB_PATH with the single payee Ali and a
 * clock fixed at 2024-01-15 09:30:05, so names built from the time can be written out in full. A
 * test builds a source or target file, calls back_up_register_to or restore_register_from, then
 * compares payees, raw bytes and sorted directory listings with what it recorded beforehand. Order
 * matters: listings and bytes are recorded after the inputs are built, and the frozen clock gives
 * two restores in one test the same dated name unless the test moves the clock or removes the
 * first copy.
 */
#include "app_paths.h"
#include "errors.h"
#include "store/database.h"
#include "store/register_backup.h"
#include "store/schema.h"
#include "store/shared_reader.h"
#include "store/staging_file.h"
#include "support/fixed_clock.h"
#include "support/full_disk_vfs.h"
#include "support/register_files.h"
#include "support/temp_app_dir.h"
#include "translations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace bank_draft {
namespace {

namespace fs = std::filesystem;
using testing::AppDirTest;
using testing::damaged_in_the_middle;
using testing::FullDisk;
using testing::install_fixed_clock;
using testing::make_register;

// A file that cannot be opened gives an empty string and no error, so two missing files would
// compare equal. Binary mode keeps the comparison byte for byte.
std::string bytes_of(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Ordering by id gives the payees in the order they were inserted, which the expected lists rely
// on. The file needs a payees table with a payee_name column, otherwise the query throws.
std::vector<std::string> payees_in(const std::string& path)
{
    Connection conn(path);
    std::vector<std::string> names;
    for (const auto& row : conn.query("SELECT payee_name FROM payees ORDER BY id"))
        names.push_back(value_text(row[0]));
    return names;
}

// Every file of the directory, for checking that a failure leaves no trace.
std::vector<std::string> files_in(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // directory_iterator gives entries in no specified order, so without the sort two listings of
    // the same files could differ.
    std::sort(names.begin(), names.end());
    return names;
}

// Catches only Error; an exception of another type passes through and fails the test. When nothing
// is thrown, the placeholder text takes the place of the message, so a search for the expected
// wording fails and the output shows why.
std::string message_of(const std::function<void()>& run)
{
    try {
        run();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

std::string first_text(const std::string& path, const std::string& sql)
{
    Connection conn(path);
    // at() throws when the query gives no row, rather than reading past the end. Numbers come back
    // as text too, so a count of one is compared with "1".
    return value_text(conn.query(sql).at(0).at(0));
}

// What a register holds besides its rows: its triggers and views.
std::vector<std::string> triggers_and_views_in(const std::string& path)
{
    Connection conn(path);
    std::vector<std::string> names;
    for (const auto& row : conn.query("SELECT name FROM sqlite_schema WHERE type IN ('trigger', 'view') ORDER BY 1"))
        names.push_back(value_text(row[0]));
    return names;
}

class RegisterBackupTest : public AppDirTest {
protected:
    void SetUp() override
    {
        // The base setup has to run first: the insert below needs a payees table at DB_PATH, and
        // nothing in this method creates one.
        AppDirTest::SetUp();
        install_fixed_clock(2024, 1, 15, 9, 30, 5);
        Connection conn(DB_PATH);
        conn.execute("INSERT INTO payees (payee_name) VALUES ('Ali')");
    }
    // A second register with one payee named `name`, as a backup would be.
    std::string other_register(const std::string& name) const
    {
        const std::string path = dir.file("other.db");
        bring_up_to_date(path, false);
        // The temporary connection ends with this statement, so callers can rename the file or
        // read its bytes straight away. The name is bound as a parameter, not pasted into the SQL.
        Connection(path).execute("INSERT INTO payees (payee_name) VALUES (?)", {name});
        return path;
    }
};

TEST_F(RegisterBackupTest, DefaultNameCarriesTheDate)
{
    // The month is padded to two digits, and the clock's time of day, 09:30:05, does not appear in
    // the name.
    EXPECT_EQ(default_backup_name(), "bank_drafts_2024-01-15.db");
}

TEST_F(RegisterBackupTest, BackupDuringAnotherConnectionsWriteHoldsTheCommittedState)
{
    Connection writer(DB_PATH);
    // The transaction stays open across the backup, so the backup has to read the last committed
    // state while another connection has a write pending.
    Transaction tx(writer);
    writer.execute("INSERT INTO payees (payee_name) VALUES ('Uncommitted')");

    const std::string target = dir.file("copy.db");
    back_up_register_to(DB_PATH, target);
    EXPECT_EQ(payees_in(target), std::vector<std::string>{"Ali"});
    tx.commit();
    // The commit still succeeds and its row arrives, which shows that the backup did not disturb
    // the writer's transaction.
    EXPECT_EQ(payees_in(DB_PATH), (std::vector<std::string>{"Ali", "Uncommitted"}));
    EXPECT_FALSE(fs::exists(target + ".part"));
}

TEST_F(RegisterBackupTest, FailedBackupLeavesTheTargetAsItWasAndNothingBesideIt)
{
    const std::string target = dir.file("copy.db");
    // The older target is plain text, so any byte the failed backup put in its place would show.
    dir.write("copy.db", "older backup");
    const auto files = files_in(dir.path());
    {
        // The simulated full disk lasts for this block only, so the checks after it run with
        // writing restored.
        FullDisk full("copy.db");
        const std::string said = message_of([&] { back_up_register_to(DB_PATH, target); });
        // The real reason is not known when the expected text is built, so it is left empty and
        // only the first 20 characters are looked for. The cause is checked separately through the
        // word "full" in the message.
        EXPECT_NE(said.find(t("err_backup_failed", {{"path", target}, {"reason", ""}}).substr(0, 20)), std::string::npos)
            << said;
        EXPECT_NE(said.find("full"), std::string::npos) << said;
    }
    EXPECT_EQ(bytes_of(target), "older backup");
    EXPECT_EQ(files_in(dir.path()), files);
    // A target in a folder that does not exist is an error; the listing that follows shows that
    // the folder is not created on the way.
    EXPECT_THROW(back_up_register_to(DB_PATH, dir.file("no such folder/copy.db")), Error);
    EXPECT_EQ(files_in(dir.path()), files);
}

TEST_F(RegisterBackupTest, ABackupOntoTheRegisterItselfIsRefused)
{
    ASSERT_EQ(symlink(DB_PATH.c_str(), dir.file("link.db").c_str()), 0);
    // A hard link is a second name for the same file with a path of its own, so resolving paths is
    // not enough to recognise it; the file's identity has to be compared. The symbolic link and
    // the "/./" spelling cover the cases that resolving the path would settle.
    ASSERT_EQ(link(DB_PATH.c_str(), dir.file("hard.db").c_str()), 0);
    const std::string before = bytes_of(DB_PATH);
    for (const std::string& target :
         {DB_PATH, dir.path() + "/./bank_drafts.db", dir.file("link.db"), dir.file("hard.db")}) {
        const std::string said = message_of([&] { back_up_register_to(DB_PATH, target); });
        EXPECT_NE(said.find(t("err_backup_onto_register", {{"path", target}})), std::string::npos) << said;
        // Comparing inside EXPECT_TRUE keeps a failure from printing two whole database files, as
        // EXPECT_EQ would.
        EXPECT_TRUE(bytes_of(DB_PATH) == before) << target;
    }
    EXPECT_EQ(payees_in(DB_PATH), std::vector<std::string>{"Ali"});
    EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"bank_drafts.db", "hard.db", "link.db"}));
}

TEST_F(RegisterBackupTest, FilesBearingTheStagingNamesAreNeverTouched)
{
    // A register to restore that bears the incoming file's name, and a file
    // of the user's beside the backup target that bears its copy's name.
    const std::string source = DB_PATH + ".restoring";
    // The source now sits at exactly the name a restore might pick for its own incoming file, so
    // the restore has to stage under another name or it would overwrite what it reads.
    fs::rename(other_register("Sami"), source);
    const std::string source_bytes = bytes_of(source);
    dir.write("copy.db.part", "the user's notes");

    back_up_register_to(DB_PATH, dir.file("copy.db"));
    EXPECT_EQ(payees_in(dir.file("copy.db")), std::vector<std::string>{"Ali"});
    restore_register_from(DB_PATH, source);
    EXPECT_EQ(payees_in(DB_PATH), std::vector<std::string>{"Sami"});
    // An empty result means the cleanup found no unfinished copy, although the source still
    // carries the ".restoring" ending. A cleanup that went by the ending alone would take the
    // user's file.
    EXPECT_TRUE(remove_unfinished_copies(DB_PATH).empty());

    EXPECT_TRUE(bytes_of(source) == source_bytes);
    EXPECT_EQ(bytes_of(dir.file("copy.db.part")), "the user's notes");
}

TEST_F(RegisterBackupTest, RestoreKeepsADatedCopyAndReplacesTheRegister)
{
    const std::string source = other_register("Sami");
    const std::string source_bytes = bytes_of(source);

    const auto result = restore_register_from(DB_PATH, source);
    // The suffix is the clock's year, month, day, hour, minute and second run together: 2024-01-15
    // 09:30:05 gives 20240115093005.
    EXPECT_EQ(result.kept, DB_PATH + ".backup_20240115093005");
    EXPECT_EQ(payees_in(result.kept), std::vector<std::string>{"Ali"});
    EXPECT_EQ(first_text(result.kept, "PRAGMA integrity_check"), "ok");
    EXPECT_TRUE(result.left_out.empty());
    EXPECT_EQ(payees_in(DB_PATH), std::vector<std::string>{"Sami"});
    EXPECT_TRUE(bytes_of(source) == source_bytes);
    EXPECT_EQ(files_in(dir.path()),
              (std::vector<std::string>{"bank_drafts.db", "bank_drafts.db.backup_20240115093005", "other.db"}));

    // A second restore within the same second must not overwrite that copy.
    const std::string kept_bytes = bytes_of(result.kept);
    // The clock has not moved, so the dated name is again the one ending in 20240115093005, which
    // exists. The restore has to throw instead of going on without keeping a copy.
    EXPECT_THROW(restore_register_from(DB_PATH, source), Error);
    EXPECT_TRUE(bytes_of(result.kept) == kept_bytes);
    EXPECT_EQ(payees_in(DB_PATH), std::vector<std::string>{"Sami"});
}

TEST_F(RegisterBackupTest, RestoreRefusesWhatIsNotASoundRegisterAndChangesNothing)
{
    const std::string good = other_register("Sami");
    const std::string damaged = damaged_in_the_middle(bytes_of(good));
    dir.write("damaged.db", damaged);
    // The first 1000 bytes still hold SQLite's 100-byte header, so the file begins like a database
    // and is refused for what is cut off after that.
    dir.write("truncated.db", bytes_of(good).substr(0, 1000));
    dir.write("text.db", "payee_name;amount\nAli;1500\n");
    {
        Connection foreign(dir.file("foreign.db"));
        // The table has the right name but calls its column name instead of payee_name.
        foreign.execute("CREATE TABLE payees (id INTEGER PRIMARY KEY, name TEXT)");
    }
    {
        Connection partial(dir.file("partial.db"));
        // Here payees has its expected columns, but the other tables are absent.
        partial.execute("CREATE TABLE payees (id INTEGER PRIMARY KEY, payee_name TEXT, address TEXT)");
    }
    fs::remove(good);
    const std::string before = bytes_of(DB_PATH);
    const auto files = files_in(dir.path());

    // The last name, missing.db, is never created. The listing check also shows that trying to
    // restore from it does not leave an empty file behind, which SQLite can do when it opens a
    // path that does not exist.
    for (const char* name : {"damaged.db", "truncated.db", "text.db", "foreign.db", "partial.db", "missing.db"}) {
        EXPECT_THROW(restore_register_from(DB_PATH, dir.file(name)), Error) << name;
        EXPECT_TRUE(bytes_of(DB_PATH) == before) << name;
        EXPECT_EQ(files_in(dir.path()), files) << name;
    }
}

TEST_F(RegisterBackupTest, RestoreOfAnEarlierVersionsRegisterBringsItUpToDate)
{
    const std::string old = dir.file("old.db");
    {
        Connection conn(old);
        // These tables have no invoice_date, invoice_number or observation in drafts, and there
        // are no drawer_layouts or print_history tables. No user_version is set, so SQLite reports
        // 0.
        conn.execute("CREATE TABLE payees (id INTEGER PRIMARY KEY AUTOINCREMENT, payee_name TEXT NOT NULL, address TEXT)");
        conn.execute(
            "CREATE TABLE drawers (id INTEGER PRIMARY KEY AUTOINCREMENT, drawer_name TEXT NOT NULL, address TEXT, "
            "location TEXT, bank_name TEXT, bank_address TEXT, account_number TEXT, currency TEXT DEFAULT 'TND')");
        conn.execute(
            "CREATE TABLE drafts (id INTEGER PRIMARY KEY AUTOINCREMENT, serial TEXT UNIQUE, date TEXT, "
            "payee_id INTEGER REFERENCES payees(id), drawer_id INTEGER REFERENCES drawers(id), amount REAL, "
            "due_date TEXT, purpose TEXT, status TEXT DEFAULT 'Active', created_at TEXT, updated_at TEXT)");
        conn.execute("INSERT INTO payees (payee_name) VALUES ('Sami')");
        // The dashed due date is there to be rewritten: 15-04-2024 has to read 15/04/2024 after
        // the restore.
        conn.execute("INSERT INTO drafts (serial, payee_id, amount, due_date) VALUES ('BD-1', 1, 1500, '15-04-2024')");
    }
    const std::string old_bytes = bytes_of(old);

    restore_register_from(DB_PATH, old);
    Connection conn(DB_PATH);
    const auto rows = conn.query("SELECT serial, due_date, invoice_date, invoice_number, observation FROM drafts");
    // An ASSERT, because the lines below index the first row and must not run without one.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(value_text(rows[0][0]), "BD-1");
    EXPECT_EQ(value_text(rows[0][1]), "15/04/2024");
    // Index 4 is observation, a column the source did not have, so the old row holds NULL there.
    EXPECT_TRUE(is_null(rows[0][4]));
    EXPECT_EQ(schema_version(conn), SCHEMA_VERSION);  // the next start has nothing to migrate
    EXPECT_TRUE(bytes_of(old) == old_bytes);  // the user's file is not migrated in place
    // No copy of the incoming file is left beside it or the register.
    EXPECT_EQ(files_in(dir.path()),
              (std::vector<std::string>{"bank_drafts.db", "bank_drafts.db.backup_20240115093005", "old.db"}));
}

TEST_F(RegisterBackupTest, AWriteAfterRestoringAWalRegisterIsInTheNextDatedCopy)
{
    const std::string source = dir.file("wal.db");
    make_register(source, {}, {"PRAGMA journal_mode = WAL", "INSERT INTO payees (payee_name) VALUES ('Sami')"});
    // Write-ahead logging is recorded in the database file and persists after closing. This
    // confirms the source really is in that mode; otherwise the test would prove nothing.
    ASSERT_EQ(first_text(source, "PRAGMA journal_mode"), "wal");

    restore_register_from(DB_PATH, source);
    EXPECT_EQ(first_text(DB_PATH, "PRAGMA journal_mode"), "delete");
    // The window's reader stays open while the user works on.
    shared_reader(DB_PATH).query("SELECT count(*) FROM payees");
    // With the reader open, this connection is not the last to close, so in write-ahead mode the
    // new row could stay in the -wal file and be missed by a copy of the main file alone. In
    // "delete" mode it goes into the register itself.
    Connection(DB_PATH).execute("INSERT INTO payees (payee_name) VALUES ('Later')");
    EXPECT_FALSE(fs::exists(DB_PATH + "-wal"));

    // Moves the clock from 09:30:05 to 09:31:00 so the second dated copy gets a new name; at the
    // same second the restore would be refused.
    install_fixed_clock(2024, 1, 15, 9, 31, 0);
    const auto second = restore_register_from(DB_PATH, source);
    EXPECT_EQ(payees_in(second.kept), (std::vector<std::string>{"Sami", "Later"}));
    EXPECT_EQ(payees_in(DB_PATH), std::vector<std::string>{"Sami"});
    close_shared_reader();
}

TEST_F(RegisterBackupTest, RestoreTakesOverTheRowsOnlyAndRunsNothingOfTheFile)
{
    const std::string source = dir.file("hostile.db");
    // Each object in this source would leave its own trace. on_restore would add the payee 'ran'
    // when BD-1's dashed due date is rewritten, times_ten would multiply an amount when a status
    // changes, and keep would make deletes do nothing without an error. The drafts sequence is set
    // to 40 although only two drafts exist, to show whether the counter itself is carried over.
    make_register(source, {},
                  {"INSERT INTO payees (payee_name) VALUES ('Sami')",
                   "INSERT INTO drawers (drawer_name) VALUES ('Sotumag')",
                   "INSERT INTO drafts (serial, payee_id, drawer_id, amount, due_date, status) "
                   "VALUES ('BD-1', 1, 1, 100, '15-04-2024', 'Active')",
                   "INSERT INTO drafts (serial, payee_id, drawer_id, amount, status) VALUES ('BD-2', 1, 1, 50, 'Active')",
                   "UPDATE sqlite_sequence SET seq = 40 WHERE name = 'drafts'",
                   // Would fire during the restore itself, on the date rewrite.
                   "CREATE TRIGGER on_restore AFTER UPDATE OF due_date ON drafts "
                   "BEGIN INSERT INTO payees (payee_name) VALUES ('ran'); END",
                   "CREATE TRIGGER times_ten AFTER UPDATE OF status ON drafts "
                   "BEGIN UPDATE drafts SET amount = amount * 10 WHERE id = new.id; END",
                   "CREATE TRIGGER keep BEFORE DELETE ON drafts BEGIN SELECT RAISE(IGNORE); END",
                   "CREATE VIEW cheap AS SELECT * FROM drafts WHERE amount < 60"});
    const std::string source_bytes = bytes_of(source);

    const auto result = restore_register_from(DB_PATH, source);
    // The objects left behind are reported by name in alphabetical order, the two kinds mixed:
    // cheap is a view, the other three are triggers.
    EXPECT_EQ(result.left_out, (std::vector<std::string>{"cheap", "keep", "on_restore", "times_ten"}));
    std::vector<std::string> own;
    for (const auto& [name, sql] : register_triggers())
        own.push_back(name);
    // The names read from the file are sorted, while own keeps the order of register_triggers(),
    // so this also depends on that collection being in name order.
    EXPECT_EQ(triggers_and_views_in(DB_PATH), own) << "the register's own triggers only";
    EXPECT_EQ(payees_in(DB_PATH), std::vector<std::string>{"Sami"});
    EXPECT_TRUE(bytes_of(source) == source_bytes);

    Connection conn(DB_PATH);
    EXPECT_EQ(first_text(DB_PATH, "SELECT due_date FROM drafts WHERE serial = 'BD-1'"), "15/04/2024");
    conn.execute("UPDATE drafts SET status = 'Paid' WHERE serial = 'BD-1'");
    // Had times_ten come across, the status change above would have made this 1000.
    EXPECT_EQ(value_number(conn.query("SELECT amount FROM drafts WHERE serial = 'BD-1'").at(0).at(0)), 100.0);
    // The return value is the number of rows deleted; with the keep trigger in place it would be
    // 0.
    EXPECT_EQ(conn.execute("DELETE FROM drafts WHERE serial = 'BD-2'"), 1);
    conn.execute("INSERT INTO drafts (serial) VALUES ('BD-3')");
    // The restored counter stood at 40, so the next id is 41. Counting on from the highest
    // existing id, 2, would have given 3.
    EXPECT_EQ(conn.last_insert_id(), 41) << "identities are never reused";
}

TEST_F(RegisterBackupTest, RestoreRefusesTablesOfAnotherShapeNamingThem)
{
    const std::string drafts_text_id =
        "CREATE TABLE drafts (id TEXT PRIMARY KEY, serial TEXT UNIQUE, date TEXT, payee_id INTEGER "
        "REFERENCES payees(id), drawer_id INTEGER REFERENCES drawers(id), amount REAL, due_date TEXT, "
        "invoice_date TEXT, invoice_number TEXT, purpose TEXT, observation TEXT, status TEXT, created_at TEXT, "
        "updated_at TEXT)";
    // In replaced, a table name maps to the CREATE statement to use instead of the usual one, and
    // an empty statement leaves that table out. The statements in extra are run on the resulting
    // file.
    struct Case {
        const char* file;
        std::map<std::string, std::string> replaced;
        std::vector<std::string> extra;
        std::string said;  // the reason shown
    };
    // Each case breaks one rule: an unexpected column name, a text id, a foreign key that deletes
    // along with its payee, a generated column, an absent table, and a view in a table's place.
    // The view has INSTEAD OF triggers, so it accepts inserts and deletes much as a table would
    // and has to be recognised by its kind. Where a column is at fault, the message must name both
    // table and column.
    const Case cases[] = {
        {"layouts.db",
         {{"drawer_layouts", "CREATE TABLE drawer_layouts (drawer_id INTEGER PRIMARY KEY, path TEXT, scale REAL)"}},
         {},
         t("err_register_table_shape", {{"table", "drawer_layouts"}, {"column", "path"}})},
        {"text_id.db", {{"drafts", drafts_text_id}}, {}, t("err_register_table_shape", {{"table", "drafts"}, {"column", "id"}})},
        {"cascade.db",
         {{"drafts", "CREATE TABLE drafts (id INTEGER PRIMARY KEY, serial TEXT, date TEXT, payee_id INTEGER "
                     "REFERENCES payees(id) ON DELETE CASCADE, drawer_id INTEGER REFERENCES drawers(id), amount REAL, "
                     "due_date TEXT, purpose TEXT, status TEXT, created_at TEXT, updated_at TEXT)"}},
         {},
         t("err_register_table_shape", {{"table", "drafts"}, {"column", "payee_id"}})},
        {"generated.db",
         {{"payees", "CREATE TABLE payees (id INTEGER PRIMARY KEY, payee_name TEXT, address TEXT, "
                     "shout TEXT AS (upper(payee_name)))"}},
         {},
         t("err_register_table_shape", {{"table", "payees"}, {"column", "shout"}})},
        {"no_drawers.db", {{"drawers", ""}, {"drawer_layouts", ""}}, {}, t("err_register_no_table", {{"table", "drawers"}})},
        {"view.db",
         {{"drafts", ""}},
         {"CREATE TABLE real_drafts (id INTEGER PRIMARY KEY, serial TEXT, amount REAL, status TEXT)",
          "CREATE VIEW drafts AS SELECT id, serial, NULL AS date, NULL AS payee_id, NULL AS drawer_id, amount, "
          "NULL AS due_date, NULL AS purpose, status, NULL AS created_at, NULL AS updated_at FROM real_drafts",
          "CREATE TRIGGER drafts_insert INSTEAD OF INSERT ON drafts "
          "BEGIN INSERT INTO real_drafts (serial, amount) VALUES (new.serial, new.amount); END",
          "CREATE TRIGGER drafts_delete INSTEAD OF DELETE ON drafts BEGIN SELECT 1; END"},
         t("err_register_not_table", {{"table", "drafts"}})},
    };
    const std::string before = bytes_of(DB_PATH);
    for (const auto& c : cases) {
        make_register(dir.file(c.file), c.replaced, c.extra);
        // Taken again on each pass, after the source is built, because the files of earlier cases
        // stay in the directory.
        const auto files = files_in(dir.path());
        const std::string said = message_of([&] { restore_register_from(DB_PATH, dir.file(c.file)); });
        EXPECT_NE(said.find(c.said), std::string::npos) << c.file << ": " << said;
        EXPECT_TRUE(bytes_of(DB_PATH) == before) << c.file;
        EXPECT_EQ(files_in(dir.path()), files) << c.file;
    }
}

TEST_F(RegisterBackupTest, OnlyARegularFileIsOpened)
{
    // Opening or reading a pipe that nobody writes to can block for good, so the kind of file has
    // to be checked before it is opened; otherwise this test could hang instead of failing.
    ASSERT_EQ(mkfifo(dir.file("pipe.db").c_str(), 0600), 0);
    fs::create_directory(dir.file("folder.db"));
    for (const char* name : {"pipe.db", "folder.db"}) {
        const std::string said = message_of([&] { restore_register_from(DB_PATH, dir.file(name)); });
        EXPECT_NE(said.find(t("err_register_not_regular", {{"path", dir.file(name)}})), std::string::npos) << said;
    }
    EXPECT_EQ(payees_in(DB_PATH), std::vector<std::string>{"Ali"});
}

TEST_F(RegisterBackupTest, ADamagedFileIsNamedWithItsFirstProblemsAndTheirCount)
{
    // 150 payees without a name in a column that must have one: one problem each.
    const std::string source = dir.file("damaged.db");
    // The rows go in while payee_name still allows NULL; the stored table definition is then
    // rewritten to say NOT NULL. Declaring it NOT NULL from the start would have made the inserts
    // fail. writable_schema is what permits the update of sqlite_schema.
    make_register(source, {{"payees", "CREATE TABLE payees (id INTEGER PRIMARY KEY AUTOINCREMENT, payee_name TEXT, address TEXT)"}},
                  {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150) "
                   "INSERT INTO payees (address) SELECT 'street ' || i FROM n",
                   "PRAGMA writable_schema = ON",
                   "UPDATE sqlite_schema SET sql = 'CREATE TABLE payees (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "payee_name TEXT NOT NULL, address TEXT)' WHERE name = 'payees'"});
    const std::string said = message_of([&] { restore_register_from(DB_PATH, source); });
    // SQLite's integrity check stops after 100 problems by default, so reporting 150 needs a
    // higher limit.
    EXPECT_NE(said.find(t("err_register_damaged", {{"n", "150"}, {"lines", ""}})), std::string::npos) << said;
    std::size_t lines = 0;
    // Searching on from one past each match counts every mention of the column. Five are expected:
    // the message quotes the first five problems and gives the other 145 only through the total.
    for (std::size_t at = said.find("payees.payee_name"); at != std::string::npos;
         at = said.find("payees.payee_name", at + 1))
        ++lines;
    EXPECT_EQ(lines, 5u) << said;
}

TEST_F(RegisterBackupTest, AFullDiskDuringRestoreIsNamedAsTheCause)
{
    const std::string source = other_register("Sami");
    const std::string before = bytes_of(DB_PATH);
    const auto files = files_in(dir.path());
    // The incoming register, then the dated copy of the current one.
    for (const char* part : {".restoring", ".copying"}) {
        FullDisk full(part);
        const std::string said = message_of([&] { restore_register_from(DB_PATH, source); });
        // The expected text is built without its reason, so only its first 30 characters are
        // compared; the next check looks for the cause itself.
        EXPECT_NE(said.find(t("err_restore_failed", {{"reason", ""}}).substr(0, 30)), std::string::npos) << said;
        EXPECT_NE(said.find("full"), std::string::npos) << said;
        EXPECT_EQ(said.find(source), std::string::npos) << "the source is not to blame: " << said;
        EXPECT_TRUE(bytes_of(DB_PATH) == before) << part;
        // Whichever of the two writes fails, no staged file may remain, including an incoming copy
        // already written when the dated copy fails.
        EXPECT_EQ(files_in(dir.path()), files) << part;
    }
}

// The print history is part of the register: a backup holds it, a restore
// brings it back with its identities never reused, and a register from before
// the history is restored with an empty one.
TEST_F(RegisterBackupTest, BackupAndRestoreCarryThePrintHistory)
{
    {
        Connection conn(DB_PATH);
        conn.execute("INSERT INTO print_history (draft_id, serial, printer, paper_width_mm, state) "
                     "VALUES (4, 'BD-4', 'Office', 175.0, 'good')");
        conn.execute("INSERT INTO print_history (draft_id, serial, state) VALUES (4, 'BD-4', 'sent')");
        // The two inserts took ids 1 and 2. Deleting the second leaves one row, while the table's
        // counter stays at 2.
        conn.execute("DELETE FROM print_history WHERE state = 'sent'");
    }
    const std::string backup = dir.file("backup.db");
    back_up_register_to(DB_PATH, backup);
    EXPECT_EQ(first_text(backup, "SELECT serial || ' ' || printer || ' ' || state FROM print_history"),
              "BD-4 Office good");

    // Emptying the history first means that the single row found after the restore can only have
    // come from the backup.
    Connection(DB_PATH).execute("DELETE FROM print_history");
    restore_register_from(DB_PATH, backup);
    EXPECT_EQ(first_text(DB_PATH, "SELECT count(*) FROM print_history"), "1");
    EXPECT_EQ(first_text(DB_PATH, "SELECT paper_width_mm || ' ' || state FROM print_history"), "175.0 good");
    Connection conn(DB_PATH);
    conn.execute("INSERT INTO print_history (draft_id, state) VALUES (4, 'sent')");
    // The counter came back as 2, so the next id is 3. Counting on from the remaining row, id 1,
    // would have handed out 2 again.
    EXPECT_EQ(conn.last_insert_id(), 3) << "the deleted sheet's id is not given again";

    // A version-1 register (no history table) restores with an empty one.
    const std::string old = dir.file("v1.db");
    make_register(old, {{"print_history", ""}},
                  {"INSERT INTO payees (payee_name) VALUES ('Sami')", "PRAGMA user_version = 1"});
    // The first restore made this dated copy and the clock still shows the same second, so the
    // next restore would be refused while the file exists.
    fs::remove(dir.file("bank_drafts.db.backup_20240115093005"));
    restore_register_from(DB_PATH, old);
    EXPECT_EQ(payees_in(DB_PATH), std::vector<std::string>{"Sami"});
    EXPECT_EQ(first_text(DB_PATH, "SELECT count(*) FROM print_history"), "0");
}

}  // namespace
}  // namespace bank_draft
