#include "app_paths.h"
#include "errors.h"
#include "store/database.h"
#include "store/register_backup.h"
#include "store/schema.h"
#include "support/fixed_clock.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace bank_draft {
namespace {

namespace fs = std::filesystem;
using testing::AppDirTest;
using testing::install_fixed_clock;

std::string bytes_of(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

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
    std::sort(names.begin(), names.end());
    return names;
}

class RegisterBackupTest : public AppDirTest {
protected:
    void SetUp() override
    {
        AppDirTest::SetUp();
        install_fixed_clock(2024, 1, 15, 9, 30, 5);
        Connection conn;
        conn.execute("INSERT INTO payees (payee_name) VALUES ('Ali')");
    }
    // A second register with one payee named `name`, as a backup would be.
    std::string other_register(const std::string& name) const
    {
        const std::string path = dir.file("other.db");
        bring_up_to_date(path, false);
        Connection(path).execute("INSERT INTO payees (payee_name) VALUES (?)", {name});
        return path;
    }
};

TEST_F(RegisterBackupTest, DefaultNameCarriesTheDate)
{
    EXPECT_EQ(default_backup_name(), "bank_drafts_2024-01-15.db");
}

TEST_F(RegisterBackupTest, BackupDuringAnotherConnectionsWriteHoldsTheCommittedState)
{
    Connection writer;
    Transaction tx(writer);
    writer.execute("INSERT INTO payees (payee_name) VALUES ('Uncommitted')");

    const std::string target = dir.file("copy.db");
    back_up_register_to(target);
    EXPECT_EQ(payees_in(target), std::vector<std::string>{"Ali"});
    tx.commit();
    EXPECT_EQ(payees_in(DB_PATH), (std::vector<std::string>{"Ali", "Uncommitted"}));
    EXPECT_FALSE(fs::exists(target + ".part"));
}

TEST_F(RegisterBackupTest, FailedBackupLeavesTheTargetAsItWas)
{
    const std::string target = dir.file("copy.db");
    dir.write("copy.db", "older backup");
    // The copy cannot be written beside it: a folder of that name is in the way.
    fs::create_directories(target + ".part/kept");
    EXPECT_THROW(back_up_register_to(target), Error);
    EXPECT_EQ(bytes_of(target), "older backup");
    EXPECT_THROW(back_up_register_to(dir.file("no such folder/copy.db")), Error);
}

TEST_F(RegisterBackupTest, RestoreKeepsAByteIdenticalDatedCopyAndReplacesTheRegister)
{
    const std::string source = other_register("Sami");
    const std::string before = bytes_of(DB_PATH);
    const std::string source_bytes = bytes_of(source);

    const std::string kept = restore_register_from(source);
    EXPECT_EQ(kept, DB_PATH + ".backup_20240115093005");
    EXPECT_TRUE(bytes_of(kept) == before);
    EXPECT_EQ(payees_in(DB_PATH), std::vector<std::string>{"Sami"});
    EXPECT_TRUE(bytes_of(source) == source_bytes);
    EXPECT_FALSE(fs::exists(DB_PATH + ".restoring"));

    // A second restore within the same second must not overwrite that copy.
    EXPECT_THROW(restore_register_from(source), Error);
    EXPECT_TRUE(bytes_of(kept) == before);
}

TEST_F(RegisterBackupTest, RestoreRefusesWhatIsNotASoundRegisterAndChangesNothing)
{
    const std::string good = other_register("Sami");
    std::string damaged = bytes_of(good);
    // Page 2 onward holds the tables; scribble over the start of the page
    // that holds the middle of the file, a table's page header.
    const std::size_t page = (static_cast<unsigned char>(damaged[16]) << 8) | static_cast<unsigned char>(damaged[17]);
    const std::size_t start = damaged.size() / 2 / page * page;
    for (std::size_t i = start; i < start + 600; ++i)
        damaged[i] = static_cast<char>(0xA5 ^ i);
    dir.write("damaged.db", damaged);
    dir.write("truncated.db", bytes_of(good).substr(0, 1000));
    dir.write("text.db", "payee_name;amount\nAli;1500\n");
    {
        Connection foreign(dir.file("foreign.db"));
        foreign.execute("CREATE TABLE payees (id INTEGER PRIMARY KEY, name TEXT)");
    }
    {
        Connection partial(dir.file("partial.db"));
        partial.execute("CREATE TABLE payees (id INTEGER PRIMARY KEY, payee_name TEXT, address TEXT)");
    }
    fs::remove(good);
    const std::string before = bytes_of(DB_PATH);
    const auto files = files_in(dir.path());

    for (const char* name : {"damaged.db", "truncated.db", "text.db", "foreign.db", "partial.db", "missing.db"}) {
        EXPECT_THROW(restore_register_from(dir.file(name)), Error) << name;
        EXPECT_TRUE(bytes_of(DB_PATH) == before) << name;
        EXPECT_EQ(files_in(dir.path()), files) << name;
    }
}

TEST_F(RegisterBackupTest, RestoreOfAnEarlierVersionsRegisterBringsItUpToDate)
{
    const std::string old = dir.file("old.db");
    {
        Connection conn(old);
        conn.execute("CREATE TABLE payees (id INTEGER PRIMARY KEY AUTOINCREMENT, payee_name TEXT NOT NULL, address TEXT)");
        conn.execute(
            "CREATE TABLE drawers (id INTEGER PRIMARY KEY AUTOINCREMENT, drawer_name TEXT NOT NULL, address TEXT, "
            "location TEXT, bank_name TEXT, bank_address TEXT, account_number TEXT, currency TEXT DEFAULT 'TND')");
        conn.execute(
            "CREATE TABLE drafts (id INTEGER PRIMARY KEY AUTOINCREMENT, serial TEXT UNIQUE, date TEXT, "
            "payee_id INTEGER REFERENCES payees(id), drawer_id INTEGER REFERENCES drawers(id), amount REAL, "
            "due_date TEXT, purpose TEXT, status TEXT DEFAULT 'Active', created_at TEXT, updated_at TEXT)");
        conn.execute("INSERT INTO payees (payee_name) VALUES ('Sami')");
        conn.execute("INSERT INTO drafts (serial, payee_id, amount, due_date) VALUES ('BD-1', 1, 1500, '15-04-2024')");
    }
    const std::string old_bytes = bytes_of(old);

    restore_register_from(old);
    Connection conn;
    const auto rows = conn.query("SELECT serial, due_date, invoice_date, invoice_number, observation FROM drafts");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(value_text(rows[0][0]), "BD-1");
    EXPECT_EQ(value_text(rows[0][1]), "15/04/2024");
    EXPECT_TRUE(is_null(rows[0][4]));
    EXPECT_TRUE(bytes_of(old) == old_bytes);  // the user's file is not migrated in place
    // No copy of the incoming file is left beside it or the register.
    EXPECT_EQ(files_in(dir.path()),
              (std::vector<std::string>{"bank_drafts.db", "bank_drafts.db.backup_20240115093005", "old.db"}));
}

}  // namespace
}  // namespace bank_draft
