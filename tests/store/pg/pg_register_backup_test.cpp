/*
 * Backs up the register of a real PostgreSQL server into a file and holds that file against the
 * server's rows. The fixture makes a schema, has the program's tables created there and fills them
 * with SERVER_ROWS; the tests then call back_up_server_register on the same connection and look at
 * what is at target_. The progress callback is their way into a running backup: through it they
 * query the open transaction, let a second connection write, put a file in the way or throw.
 */
#include "store/pg_register_backup.h"
#include "app_paths.h"
#include "errors.h"
#include "store/database.h"
#include "store/pg_connection.h"
#include "store/pg_schema.h"
#include "store/register_file.h"
#include "store/schema.h"
#include "store/search_index.h"
#include "support/pg_lab.h"
#include "support/temp_app_dir.h"
#include "translations.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace bank_draft {
namespace {

namespace fs = std::filesystem;
using testing::CleanPgEnvironment;
using testing::pg_lab;
using testing::TempAppDir;

// SERVER_ROWS spells the same number out, as a payee's id and as draft 10's payee_id, so a change
// here needs one there. Through a double it would become 9007199254740992.
constexpr std::int64_t BIG_PAYEE = 9007199254740993;  // 2^53 + 1: no double holds it
constexpr std::int64_t BIG_DRAFT = 4000000000000;

// Accents, Arabic, an emoji, NULLs in every kind of column, ids with gaps and
// beyond 32 and 53 bits, a draft whose payee the server no longer holds.
const char* const SERVER_ROWS[] = {
    "INSERT INTO payees (id, payee_name, address) VALUES (1, 'Société Générale', '12 rue de l''Église'), "
    "(7, 'شركة الأمل', NULL), (9007199254740993, 'Ünïcode 🌿', 'Sfax')",
    "INSERT INTO drawers (id, drawer_name, address, location, bank_name, bank_address, account_number, currency) "
    "VALUES (3, 'Atelier Café', NULL, 'Tunis', 'Banque Zitouna', NULL, '0123 4567', 'TND'), "
    "(5000000000, 'Deuxième', NULL, NULL, NULL, NULL, NULL, NULL)",
    "INSERT INTO drafts (id, serial, date, payee_id, drawer_id, amount, due_date, invoice_date, invoice_number, "
    "purpose, observation, status, created_at, updated_at) VALUES "
    "(2, 'LC-0002', '15/01/2024', 1, 3, 1234.567, '15/03/2024', '10/01/2024', 'F-1', 'Fournitures', NULL, "
    "'Active', '15/01/2024 09:30:05', '15/01/2024 09:30:05'), "
    "(10, 'LC-0010', '16/01/2024', 9007199254740993, 5000000000, 100, NULL, NULL, NULL, 'Œuvre — été', 'note', "
    "'Paid', NULL, NULL), "
    "(4000000000000, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
    "INSERT INTO drawer_layouts (drawer_id, layout_path) VALUES (3, '/home/clerk/modèles/zitouna.json')",
    "INSERT INTO print_history (id, draft_id, serial, sent_at, printer, paper_name, paper_width_mm, "
    "paper_height_mm, offset_x_mm, offset_y_mm, calibration_offset_x_mm, calibration_offset_y_mm, "
    "calibration_scale_x, calibration_scale_y, layout_path, layout_hash, outcome_code, outcome_reason, state) "
    "VALUES (1, 2, 'LC-0002', '15/01/2024 10:00:00', 'Bureau', 'A4', 210, 297, 1.5, -0.25, 0.1, 0.2, 1.001, "
    "0.999, NULL, 'abc123', 0, NULL, 'sent'), "
    "(42, 99, 'LC-0099', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
    "'imprimante éteinte', 'failed')",
};

// Every value of a table as text, NULL told apart, ordered by the key: the
// server's numeric 100 and the file's real 100.0 read the same.
using Rows = std::vector<std::vector<std::string>>;

// The columns are named one by one in the shape's order, so both databases return them alike even
// where a table stores them in another order. Sorting relies on the first column being the key;
// with duplicates there, the two sides could list equal rows differently.
std::string select_register_rows(const TableShape& table)
{
    std::string names;
    for (const auto& c : table.columns)
        names += (names.empty() ? "" : ", ") + std::string(c.name);
    return "SELECT " + names + " FROM " + table.name + " ORDER BY " + table.columns.front().name;
}

Rows rows_as_text(const std::vector<Row>& rows)
{
    Rows out;
    for (const auto& row : rows) {
        out.emplace_back();
        for (const auto& v : row)
            out.back().push_back(is_null(v) ? "(null)" : value_text(v));
    }
    return out;
}

std::string backup_bytes(const std::string& path)
{
    std::ifstream in(fs_path(path), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> backup_folder_files(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs_path(dir)))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A schema of the test's own on the shared lab server (tests run side by
// side), found first by every connection the test opens.
class PgRegisterBackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and counter together keep the names apart, between programs running at once
        // and between the SetUp calls of one program: process 4242 uses backup_4242_1, then
        // backup_4242_2.
        static int schemas = 0;
        schema_ = "backup_" + std::to_string(getpid()) + "_" + std::to_string(++schemas);
        server_.execute("CREATE SCHEMA " + schema_);
        use_schema(server_);
        // The register's tables as the program makes them on a server.
        bring_pg_schema_up_to_date(server_);
        // Payees and drawers are inserted ahead of the drafts that refer to them. Print record 42
        // names draft 99, which no row holds, so the copy must accept that too.
        for (const char* sql : SERVER_ROWS)
            server_.execute(sql);
        fs::create_directory(fs_path(folder_));
    }
    void TearDown() override
    {
        PgConnection cleaner(pg_lab().socket_conninfo());
        cleaner.execute("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
    }

    void use_schema(PgConnection& conn) { conn.execute("SET search_path TO " + schema_); }

    std::vector<std::int64_t> server_counts()
    {
        // One count for each of register_tables(), in that order, with -1 for a table that is
        // gone. A case that drops print_history can so compare counts without running into a
        // failed query.
        std::vector<std::int64_t> counts;
        for (const auto& table : register_tables()) {
            const bool there = !is_null(server_.query("SELECT to_regclass($1)", {std::string(table.name)}).at(0).at(0));
            counts.push_back(there ? static_cast<std::int64_t>(value_number(
                                         server_.query(std::string("SELECT count(*) FROM ") + table.name).at(0).at(0)))
                                   : -1);
        }
        return counts;
    }

    // Members are built from top to bottom: env_ is in place before server_ connects, and folder_
    // and target_ need dir_ ahead of them. Moving one can break the next.
    CleanPgEnvironment env_;
    PgConnection server_{pg_lab().socket_conninfo()};
    std::string schema_;
    TempAppDir dir_;
    std::string folder_ = dir_.file("backups");
    std::string target_ = folder_ + "/register.db";
};

TEST_F(PgRegisterBackupTest, WritesARegisterTheProgramOpensAsItsOwnWithTheServersRows)
{
    const auto counts = server_counts();
    back_up_server_register(server_, target_);

    EXPECT_EQ(backup_folder_files(folder_), std::vector<std::string>{"register.db"});
    const std::string written = backup_bytes(target_);
    init_db(target_);
    // Equal bytes before and after init_db show that it found nothing to add or convert.
    EXPECT_EQ(backup_bytes(target_), written) << "the start had to change the file";
    {
        RegisterFile file = open_register_file(target_, true);
        EXPECT_NO_THROW(check_tables(file.get(), false));
        EXPECT_TRUE(triggers_and_views(file.get()).empty());
    }

    Connection file(target_);
    EXPECT_EQ(schema_version(file), SCHEMA_VERSION);
    for (const auto& table : register_tables())
        EXPECT_EQ(rows_as_text(file.query(select_register_rows(table))),
                  rows_as_text(server_.query(select_register_rows(table))))
            << table.name;
    EXPECT_EQ(std::get<std::int64_t>(file.query("SELECT payee_id FROM drafts WHERE id = 10").at(0).at(0)), BIG_PAYEE);
    // As text, 100 and 100.0 pass for equal, so the comparison above cannot tell how the amount is
    // stored; typeof can.
    EXPECT_EQ(file.query("SELECT typeof(amount) FROM drafts WHERE id = 10").at(0).at(0), Value{std::string("real")});

    // The index was built with the file: no refresh before the search.
    const SearchQuery societe = draft_search_query("societe");
    std::vector<std::int64_t> found;
    for (const auto& row : file.query(societe.sql, societe.params))
        found.push_back(std::get<std::int64_t>(row.at(0)));
    // The plain word has to match Société Générale, the payee of draft 2, so accents must not
    // count. Draft 10 has another payee and the last draft none.
    EXPECT_EQ(found, std::vector<std::int64_t>{2});
    EXPECT_TRUE(file.query("SELECT 1 FROM search_pending").empty());

    EXPECT_EQ(server_counts(), counts);
}

// Ids never come back: a new draft in the file takes the next id after the
// server's counter, not after the highest draft left on the server.
TEST_F(PgRegisterBackupTest, TheFileCountsOnFromTheServersCounters)
{
    server_.query("SELECT setval(pg_get_serial_sequence('drafts', 'id'), 9000000000000)");
    back_up_server_register(server_, target_);
    Connection file(target_);
    file.execute("INSERT INTO drafts (serial) VALUES ('new')");
    // The highest draft copied is 4000000000000; counting on from it, instead of from the counter
    // set above, would give 4000000000001.
    EXPECT_EQ(file.last_insert_id(), 9000000000001);
    file.execute("INSERT INTO payees (payee_name) VALUES ('new')");
    // The payees' counter is not set here, so the next id is expected right after the highest
    // payee copied: 9007199254740994.
    EXPECT_EQ(file.last_insert_id(), BIG_PAYEE + 1);
}

// One snapshot, read only: what another clerk commits while the backup runs
// is not in it, and the backup's transaction could write nothing.
TEST_F(PgRegisterBackupTest, ReadsOneReadOnlySnapshot)
{
    const auto counts = server_counts();
    PgConnection clerk(pg_lab().socket_conninfo());
    use_schema(clerk);
    std::string read_only, isolation;
    int calls = 0;
    back_up_server_register(server_, target_, [&](std::int64_t, std::int64_t) {
        // Only the first report goes past this line, with calls still 0, so draft 11 is inserted
        // once and cannot clash with itself.
        if (calls++ > 0)
            return;
        read_only = value_text(server_.query("SHOW transaction_read_only").at(0).at(0));
        isolation = value_text(server_.query("SHOW transaction_isolation").at(0).at(0));
        // The clerk has opened no transaction, so each of these two statements is committed as it
        // ends, while the backup is still running.
        clerk.execute("INSERT INTO drafts (id, serial, amount) VALUES (11, 'LC-0011', 50)");
        clerk.execute("DELETE FROM print_history WHERE id = 42");
    });
    EXPECT_EQ(read_only, "on");
    EXPECT_EQ(isolation, "repeatable read");

    Connection file(target_);
    EXPECT_TRUE(file.query("SELECT 1 FROM drafts WHERE id = 11").empty());
    EXPECT_EQ(file.query("SELECT count(*) FROM print_history").at(0).at(0), Value{std::int64_t{2}});
    auto now = server_counts();
    // Index 2 is drafts. One more draft on the server shows that the clerk's insert did go
    // through, so its absence from the file is the snapshot's doing.
    EXPECT_EQ(now[2], counts[2] + 1);
}

TEST_F(PgRegisterBackupTest, NeverWritesOverAnExistingFile)
{
    back_up_server_register(server_, target_);
    const std::string first = backup_bytes(target_);
    // With payee 20 added, a second backup would differ from the first, so equal bytes at the end
    // mean that the file was not rewritten.
    server_.execute("INSERT INTO payees (id, payee_name) VALUES (20, 'later')");

    try {
        back_up_server_register(server_, target_);
        ADD_FAILURE() << "a second backup wrote over the first";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(t("err_copy_exists", {{"path", target_}})), std::string::npos) << e.what();
    }
    EXPECT_EQ(backup_bytes(target_), first);
    EXPECT_EQ(backup_folder_files(folder_), std::vector<std::string>{"register.db"});
}

// A file another program puts at the target while the backup runs is kept:
// the backup takes the name only if it is free at that very moment.
TEST_F(PgRegisterBackupTest, AFileAppearingMeanwhileIsKept)
{
    bool placed = false;
    EXPECT_THROW(back_up_server_register(server_, target_,
                                         [&](std::int64_t, std::int64_t) {
                                             // The stream is a temporary, closed at the end of its
                                             // statement, so the text is on disk before the backup
                                             // goes on. A check for the name made before the first
                                             // report cannot have seen this file.
                                             if (!placed)
                                                 std::ofstream(fs_path(target_)) << "someone else's";
                                             placed = true;
                                         }),
                 Error);
    EXPECT_EQ(backup_bytes(target_), "someone else's");
    EXPECT_EQ(backup_folder_files(folder_), std::vector<std::string>{"register.db"});
}

TEST_F(PgRegisterBackupTest, AnEmptyServerRegisterBacksUpAsAnEmptyRegister)
{
    // The tables that refer to others are emptied first, so no delete meets a row that is still
    // referred to.
    for (const char* table : {"print_history", "drawer_layouts", "drafts", "drawers", "payees"})
        server_.execute(std::string("DELETE FROM ") + table);
    std::vector<std::pair<std::int64_t, std::int64_t>> reported;
    back_up_server_register(server_, target_,
                            [&](std::int64_t done, std::int64_t total) { reported.emplace_back(done, total); });
    ASSERT_FALSE(reported.empty());
    // Even with no row to copy the total stays above zero, so a caller may divide by it to show a
    // share.
    for (const auto& [done, total] : reported) {
        EXPECT_GT(total, 0);
        EXPECT_LE(done, total);
    }
    Connection file(target_);
    for (const auto& table : register_tables())
        EXPECT_TRUE(file.query(select_register_rows(table)).empty()) << table.name;
}

// Whatever stops a backup, nothing is left at the target or beside it, and
// the server keeps every row.
TEST_F(PgRegisterBackupTest, AFailureLeavesNothingBehind)
{
    struct Case {
        const char* name;
        std::vector<const char*> server_change;
        std::string said;  // in the message, beside the target's path
        bool integrity;    // an IntegrityError: a row the file refuses
        std::function<void(std::int64_t, std::int64_t)> progress;
    };
    // Gives a callback that throws at the first report to reach the share: with 0.3 and a total of
    // 100, at 30 or the first count past it. The error says only "stopped", yet the loop also
    // looks for the target's path, so the backup has to add it.
    const auto stop_at = [](double share) {
        return [share](std::int64_t done, std::int64_t total) {
            if (done >= share * total)
                throw Error("stopped");
        };
    };
    // Two cases first drop a constraint on the server, so that it can hold a row the file's own
    // tables refuse. NOT NULL and UNIQUE are the words SQLite uses when it refuses one.
    const std::vector<Case> cases = {
        {"missing table",
         {"DROP TABLE print_history"},
         t("err_pg_backup_no_table", {{"server", server_.server()}, {"table", "print_history"}}),
         false,
         {}},
        {"missing column",
         {"ALTER TABLE drafts DROP COLUMN observation"},
         t("err_pg_backup_no_column", {{"server", server_.server()}, {"table", "drafts"}, {"column", "observation"}}),
         false,
         {}},
        {"payee without a name",
         {"ALTER TABLE payees ALTER COLUMN payee_name DROP NOT NULL",
          "INSERT INTO payees (id, payee_name) VALUES (8, NULL)"},
         "NOT NULL",
         true,
         {}},
        {"serial twice",
         {"ALTER TABLE drafts DROP CONSTRAINT drafts_serial_key",
          "INSERT INTO drafts (id, serial) VALUES (12, 'LC-0002')"},
         "UNIQUE",
         true,
         {}},
        {"stopped while copying", {}, "stopped", false, stop_at(0.3)},
        {"stopped while indexing", {}, "stopped", false, stop_at(0.75)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest calls this pair once per test, so the loop calls it by hand: each case gets a
        // fresh schema, without the ALTER or DROP of the one before.
        TearDown();
        SetUp();
        for (const char* sql : c.server_change)
            server_.execute(sql);
        const auto counts = server_counts();
        const auto around = backup_folder_files(dir_.path());
        try {
            back_up_server_register(server_, target_, c.progress);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            const std::string said = e.what();
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
            EXPECT_NE(said.find(target_), std::string::npos) << said;
            EXPECT_EQ(dynamic_cast<const IntegrityError*>(&e) != nullptr, c.integrity) << said;
            // An error thrown by the callback is the caller's own, so its kind is left open; the
            // failures of the databases have to be a DbError.
            if (!c.progress) {
                EXPECT_NE(dynamic_cast<const DbError*>(&e), nullptr) << said;
            }
        }
        EXPECT_TRUE(backup_folder_files(folder_).empty());
        EXPECT_EQ(backup_folder_files(dir_.path()), around);
        EXPECT_EQ(server_counts(), counts);
        // The connection is usable afterwards: the snapshot was ended.
        EXPECT_FALSE(server_.transaction_failed());
        // A read-only transaction refuses CREATE TABLE, so this fails if the backup's is still
        // open.
        EXPECT_NO_THROW(server_.execute("CREATE TEMPORARY TABLE after_failure (x int)"));
        server_.execute("DROP TABLE after_failure");
    }
}

}  // namespace
}  // namespace bank_draft
