/*
 * Restores a backup file's register into a PostgreSQL database and checks what the server holds
 * afterwards. The fixture fills a scratch database and a SQLite file with registers that share
 * some ids but differ in content, so a row left from the wrong side shows. One test follows an
 * agreed restore through to row versions and newly given ids. Another stops the restore at
 * different stages and compares the server's rows with a snapshot. The last restores into a
 * second, empty database.
 */
#include "errors.h"
#include "store/database.h"
#include "store/pg_connection.h"
#include "store/pg_register_move.h"
#include "store/pg_schema.h"
#include "store/schema.h"
#include "support/pg_lab.h"
#include "support/temp_app_dir.h"
#include "translations.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace bank_draft {
namespace {

using testing::CleanPgEnvironment;
using testing::PgScratchDatabase;
using testing::TempAppDir;

// The rows of the three tables a clerk edits, every column and the version.
std::vector<Row> restore_server_rows(PgConnection& server, const std::string& table)
{
    // A table name cannot be a bound parameter, so it is joined into the text. Ordering by id
    // makes two snapshots comparable, as PostgreSQL promises no order without it.
    return server.query("SELECT * FROM " + table + " ORDER BY id");
}

// A server register the clerks have been working on, and a backup file that
// holds another register: fewer drafts, other ids, other amounts.
class PgRegisterRestoreTest : public ::testing::Test {
protected:
    // On both sides payees and drawers go in before the drafts that refer to them, or the foreign
    // keys would refuse the drafts. Draft 10 is inserted at version 1 and updated four times,
    // which leaves it at version 5 with amount 504.
    void SetUp() override
    {
        bring_pg_schema_up_to_date(server_);
        server_.execute("INSERT INTO payees (id, payee_name) VALUES (1, 'Server payee'), (40, 'Another')");
        server_.execute("INSERT INTO drawers (id, drawer_name) VALUES (2, 'Server drawer')");
        server_.execute(
            "INSERT INTO drafts (id, serial, payee_id, drawer_id, amount, status) VALUES "
            "(10, 'S-10', 1, 2, 500, 'Active'), (90, 'S-90', 40, 2, 7.5, 'Paid')");
        // Saved a few times: its version counts up.
        for (int i = 0; i < 4; ++i)
            server_.execute("UPDATE drafts SET amount = amount + 1 WHERE id = 10");

        init_db(backup_);
        // This connection is local, so it is gone before a test hands the file to the restore or
        // overwrites it.
        Connection file(backup_);
        file.execute("INSERT INTO payees (id, payee_name) VALUES (1, 'File payee')");
        file.execute("INSERT INTO drawers (id, drawer_name) VALUES (2, 'File drawer')");
        file.execute(
            "INSERT INTO drafts (id, serial, payee_id, drawer_id, amount, status) VALUES "
            "(10, 'F-10', 1, 2, 12.25, 'Active'), (11, 'F-11', 1, 2, 3, 'Active')");
        file.execute("INSERT INTO print_history (id, draft_id, serial, state) VALUES (1, 10, 'F-10', 'printed')");
    }

    std::int64_t count(const std::string& table)
    {
        return std::get<std::int64_t>(server_.query("SELECT count(*) FROM " + table).at(0).at(0));
    }

    // Members are built in this order and destroyed in reverse: the server connection needs the
    // database's conninfo, and the backup path needs the directory.
    CleanPgEnvironment env_;
    PgScratchDatabase db_;
    PgConnection server_{db_.conninfo()};
    TempAppDir dir_;
    std::string backup_ = dir_.file("backup.db");
};

TEST_F(PgRegisterRestoreTest, AgreedToTheServersRegisterBecomesTheFilesAndNoOpenWindowWritesOverIt)
{
    const MovedRegister restored = restore_server_register_from(backup_, server_, true);
    EXPECT_EQ(restored.rows.front(), (std::pair<std::string, std::int64_t>{"payees", 1}));
    const auto drafts = server_.query("SELECT id, serial, amount, row_version FROM drafts ORDER BY id");
    ASSERT_EQ(drafts.size(), 2u);
    EXPECT_EQ(drafts[0].at(0), Value(std::int64_t{10}));
    EXPECT_EQ(drafts[0].at(1), Value(std::string("F-10")));
    EXPECT_EQ(drafts[0].at(2), Value(12.25));
    // Draft 10 was at version 5 on the server: a window still holding it at
    // 5 must find its row changed, so every restored row goes beyond it.
    EXPECT_EQ(drafts[0].at(3), Value(std::int64_t{6}));
    // Draft 11 was never on the server and still gets 6, so the version does not come from the
    // row's own past there.
    EXPECT_EQ(drafts[1].at(3), Value(std::int64_t{6}));
    EXPECT_EQ(server_.query("SELECT payee_name FROM payees").at(0).at(0), Value(std::string("File payee")));
    EXPECT_EQ(count("print_history"), 1);
    // Ids the replaced register gave (payee 40, draft 90) are not given again.
    server_.execute("INSERT INTO payees (payee_name) VALUES ('new')");
    // The restored drafts end at id 11, so numbering that followed the file alone would give 12
    // here. The id must pass 90 instead.
    server_.execute("INSERT INTO drafts (serial) VALUES ('new')");
    EXPECT_GT(std::get<std::int64_t>(server_.query("SELECT max(id) FROM payees").at(0).at(0)), 40);
    EXPECT_GT(std::get<std::int64_t>(server_.query("SELECT max(id) FROM drafts").at(0).at(0)), 90);
}

// Not agreed to, or failing halfway: the server's register is exactly as it
// was, and the clerk is told why.
TEST_F(PgRegisterRestoreTest, ARefusedOrFailedRestoreChangesNothing)
{
    struct Case {
        const char* name;
        bool replace;
        // Either hook may be empty. This one damages the backup file before the restore starts.
        // The other is handed to the restore and changes the server's copy: draft 11 exists only
        // in the file, so its update finds a row only once the drafts are copied.
        std::function<void()> spoil_file;
        std::function<void(PgConnection&)> before_check;
        const char* key;
    };
    const Case cases[] = {
        {"not agreed to replace rows", false, {}, {}, "err_pg_move_not_empty"},
        {"a file that is no register",
         true,
         [&] { dir_.write("backup.db", "payee,amount\nA,1\n"); },
         {},
         "err_pg_restore_source"},
        {"a draft naming a payee the file lacks",
         true,
         [&] {
             // With foreign keys enforced, SQLite would refuse the draft naming payee 404, and the
             // file could not be spoiled this way.
             Connection file(backup_);
             file.execute("PRAGMA foreign_keys = OFF");
             file.execute("INSERT INTO drafts (id, serial, payee_id) VALUES (12, 'orphan', 404)");
         },
         {},
         "err_pg_restore_failed"},
        {"a copy that does not agree",
         true,
         {},
         [](PgConnection& s) { s.execute("UPDATE drafts SET amount = amount + 1 WHERE id = 11"); },
         "err_pg_move_mismatch"},
    };
    // Taken once, before the loop, so damage left by any case also shows in the cases after it.
    const auto drafts_before = restore_server_rows(server_, "drafts");
    const auto payees_before = restore_server_rows(server_, "payees");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file's content is put back at the end of each round, so one case's damage does not
        // reach the next.
        const std::string kept = dir_.read("backup.db");
        if (c.spoil_file)
            c.spoil_file();
        const std::string text = t(c.key);
        try {
            restore_server_register_from(backup_, server_, c.replace, {}, {c.before_check});
            ADD_FAILURE() << "restored";
        } catch (const DbError& e) {
            // The translated text is compared only up to its first placeholder, because what
            // follows is filled in at run time. A result of 0 from rfind at position 0 means the
            // message starts with that lead.
            EXPECT_EQ(std::string(e.what()).rfind(text.substr(0, text.find('{')), 0), 0u) << e.what();
        }
        // A connection left in a failed transaction would refuse the queries that follow.
        EXPECT_FALSE(server_.transaction_failed());
        EXPECT_EQ(restore_server_rows(server_, "drafts"), drafts_before);
        EXPECT_EQ(restore_server_rows(server_, "payees"), payees_before);
        dir_.write("backup.db", kept);
    }
}

TEST_F(PgRegisterRestoreTest, AnEmptyServerRegisterTakesTheFileWithoutBeingAsked)
{
    PgScratchDatabase empty;
    PgConnection other(empty.conninfo());
    // No schema step has been run on this database, so the fill must be readable, and the restore
    // must work, where the register's tables do not exist yet.
    EXPECT_TRUE(pg_register_fill(other).empty);
    restore_server_register_from(backup_, other, false);
    const PgRegisterFill fill = pg_register_fill(other);
    EXPECT_FALSE(fill.empty);
    EXPECT_EQ(fill.drafts, 2);
    EXPECT_EQ(pg_register_fill(server_).drafts, 2) << "the other register is left alone";
}

}  // namespace
}  // namespace bank_draft
