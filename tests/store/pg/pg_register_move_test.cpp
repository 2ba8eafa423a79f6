/*
 * Moves a register file onto a PostgreSQL database made for the test and checks both ends: the
 * rows and ids on the server, the bytes of the file. SetUp writes the file with init_db and plain
 * inserts; the tests call move_register_to_server and compare file_rows with server_table, which
 * asks for the same columns in the same order. The move's last argument holds a hook that runs
 * after the copying and before the check; the tests use it to spoil the copy or to try a save
 * meanwhile.
 */
#include "store/pg_register_move.h"
#include "errors.h"
#include "store/database.h"
#include "store/pg_connection.h"
#include "store/pg_register_backup.h"
#include "store/pg_schema.h"
#include "store/schema.h"
#include "support/pg_lab.h"
#include "support/register_files.h"
#include "support/scoped_language.h"
#include "translations.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <set>

namespace bank_draft {
namespace {

using testing::CleanPgEnvironment;
using testing::PgScratchDatabase;

namespace fs = std::filesystem;

// 2^62 leaves room below the 64-bit limit for the small numbers added to it. Doubles are 1024
// apart at this size, so BIG_ID, BIG_ID + 1 and BIG_ID + 2 would fall together if ids passed
// through one.
constexpr std::int64_t BIG_ID = std::int64_t{1} << 62;

std::string move_file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file of a folder with its bytes: a move must add no journal beside
// the register, nor change a byte of it.
std::map<std::string, std::string> move_folder_bytes(const std::string& dir)
{
    // Keyed by name, so two readings compare equal whatever order the folder is listed in, and a
    // file added, removed or altered shows.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out[e.path().filename().string()] = move_file_bytes(e.path().string());
    return out;
}

// The columns of each table the file and the server share, in key order.
const std::map<std::string, std::string>& move_table_columns()
{
    static const std::map<std::string, std::string> columns = [] {
        std::map<std::string, std::string> out;
        for (const auto& table : register_tables()) {
            std::string list;
            for (const auto& c : table.columns)
                list += (list.empty() ? "" : ", ") + std::string(c.name);
            out[table.name] = list;
        }
        return out;
    }();
    return columns;
}

std::int64_t server_rows(PgConnection& server)
{
    std::int64_t n = 0;
    for (const auto& table : pg_register_table_names())
        n += std::get<std::int64_t>(server.query("SELECT count(*) FROM " + table).at(0).at(0));
    return n;
}

// A register file with the odd values a register may hold: ids with gaps and
// near the top of 64 bits, an identity counter past the highest id left,
// unicode and control characters, quotes, NULLs, reals that do not add up
// exactly, an infinite one, a layout and print history.
class PgRegisterMoveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's final name over the six X's, so the pattern has to be a
        // string that can be changed.
        std::string pattern = (fs::temp_directory_path() / "velmora-move.XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        path_ = dir_ + "/register.db";
        init_db(path_);
        Connection c(path_);
        c.execute(
            "INSERT INTO payees (id, payee_name, address) VALUES (1, 'Soci\u00e9t\u00e9 G\u00e9n\u00e9rale', NULL), "
            "(5, 'O''Brien \"& Sons\"; --', 'Rue 1\n2\tB\\\\x'), (?, '\u6771\u4eac \U0001F9FE', '')",
            {std::int64_t{1} << 40});
        c.execute(
            "INSERT INTO drawers (id, drawer_name, currency, account_number) VALUES "
            "(3, 'Tire \u00e0 Sfax', 'TND', '0012 3456'), (9000000000, 'Z', NULL, NULL)");
        c.execute("INSERT INTO drawer_layouts VALUES (3, '/forms/sfax \u00e9.json')");
        // The parameters fill the question marks in order: the third draft's id, the fourth's id
        // and payee, the fifth's id. The payees and drawers named here were inserted above; the
        // drafts refer to them, so they have to come first.
        c.execute(
            "INSERT INTO drafts (id, serial, date, payee_id, drawer_id, amount, due_date, purpose, status, "
            "invoice_number) VALUES "
            "(2, 'T-\u00e9-1', '01/02/2027', 1, 3, 0.1, '01/03/2027', 'Loyer\r\nmars', 'Active', NULL), "
            "(77, 'T-2', '02/02/2027', 5, 3, 0.2, NULL, NULL, 'Paid', 'F 7'), "
            "(?, NULL, NULL, NULL, NULL, NULL, NULL, '', NULL, NULL), "
            "(?, 'T-4', '03/02/2027', ?, 9000000000, 1e300, '04/02/2027', 'x', 'Active', ''), "
            "(?, 'T-5', '04/02/2027', 1, 3, -0.0, NULL, NULL, 'Active', NULL)",
            {BIG_ID, BIG_ID + 1, std::int64_t{1} << 40, BIG_ID + 2});
        // The infinite amount is bound as a double instead of written in the SQL; it replaces the
        // -0.0 that draft T-5 was inserted with.
        c.execute("UPDATE drafts SET amount = ? WHERE id = ?", {std::numeric_limits<double>::infinity(), BIG_ID + 2});
        // Ids AUTOINCREMENT handed out, whose rows are gone: never given again.
        c.execute("INSERT INTO drafts (id, serial) VALUES (?, 'gone')", {BIG_ID + 9});
        // SQLite keeps the counter in sqlite_sequence, which a delete does not lower: it stays at
        // BIG_ID + 9 while the highest draft left is BIG_ID + 2.
        c.execute("DELETE FROM drafts WHERE id = ?", {BIG_ID + 9});
        // Record 12 names draft 31337, which the file does not hold; print history has to move all
        // the same.
        c.execute(
            "INSERT INTO print_history (id, draft_id, serial, sent_at, printer, paper_width_mm, "
            "calibration_scale_x, outcome_code, state) VALUES "
            "(4, 2, 'T-\u00e9-1', '2027-01-02 10:00:00', 'Bureau \u00e9', 210.0, 1.0000001, NULL, 'printed'), "
            "(12, 31337, 'deleted', NULL, NULL, NULL, NULL, -3, 'failed')");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The rows of `table` in the file, in key order.
    std::vector<Row> file_rows(const std::string& table)
    {
        Connection c(path_);
        return c.query("SELECT " + move_table_columns().at(table) + " FROM " + table + " ORDER BY 1");
    }
    std::vector<Row> server_table(const std::string& table)
    {
        return server_.query("SELECT " + move_table_columns().at(table) + " FROM " + table + " ORDER BY 1");
    }

    CleanPgEnvironment env_;
    PgScratchDatabase db_;
    PgConnection server_{db_.conninfo()};
    std::string dir_;
    std::string path_;
};

TEST_F(PgRegisterMoveTest, EveryRowArrivesWithItsIdAndValuesAndTheFileIsOnlyRead)
{
    std::map<std::string, std::vector<Row>> expected;
    for (const auto& table : pg_register_table_names())
        expected[table] = file_rows(table);
    const auto before = move_folder_bytes(dir_);
    std::vector<std::pair<std::int64_t, std::int64_t>> told;
    const MovedRegister moved = move_register_to_server(
        path_, server_, [&](std::int64_t done, std::int64_t total) { told.emplace_back(done, total); });

    EXPECT_EQ(move_folder_bytes(dir_), before);
    EXPECT_EQ(moved.rows,
              (std::vector<std::pair<std::string, std::int64_t>>{
                  {"payees", 3}, {"drawers", 2}, {"drafts", 5}, {"drawer_layouts", 1}, {"print_history", 2}}));
    ASSERT_FALSE(told.empty());
    // 3 + 2 + 5 + 1 + 2 rows make 13, and the last report has to reach the total.
    EXPECT_EQ(told.back(), (std::pair<std::int64_t, std::int64_t>{13, 13}));
    for (const auto& table : pg_register_table_names()) {
        SCOPED_TRACE(table);
        // The rows are compared as values, not as text: ids as integers, amounts as the same
        // doubles, the infinite one included.
        EXPECT_EQ(server_table(table), expected[table]);
    }
    EXPECT_EQ(pg_schema_step(server_), PG_SCHEMA_STEP);
    // Saved rows start at their first version.
    EXPECT_EQ(server_.query("SELECT DISTINCT row_version FROM drafts").size(), 1u);

    // New rows get ids past every id the file handed out, the ones whose rows
    // are gone included.
    struct Case {
        const char* table;
        const char* insert;
        std::int64_t above;
    } cases[] = {
        {"payees", "INSERT INTO payees (payee_name) VALUES ('new') RETURNING id", std::int64_t{1} << 40},
        {"drawers", "INSERT INTO drawers (drawer_name) VALUES ('new') RETURNING id", 9000000000},
        {"drafts", "INSERT INTO drafts (serial) VALUES ('new') RETURNING id", BIG_ID + 9},
        {"print_history", "INSERT INTO print_history (draft_id, state) VALUES (1, 'x') RETURNING id", 12},
    };
    // Ids given outright do not advance a PostgreSQL sequence, so the move has to set the counters
    // itself. For drafts the highest row is BIG_ID + 2, yet the next id must lie above BIG_ID + 9.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_GT(std::get<std::int64_t>(server_.query(c.insert).at(0).at(0)), c.above);
    }
}

// There and back: a register moved onto the server and backed up from it
// again is the register it was, row for row, and opens as the program's own.
TEST_F(PgRegisterMoveTest, AMovedRegisterBackedUpFromTheServerIsTheSameRegister)
{
    std::map<std::string, std::vector<Row>> expected;
    for (const auto& table : pg_register_table_names())
        expected[table] = file_rows(table);
    move_register_to_server(path_, server_);
    const std::string back = dir_ + "/back.db";
    back_up_server_register(server_, back);
    // The rows are compared after init_db has opened the backup as a register, so a change it made
    // to them would show as well.
    init_db(back);
    Connection c(back);
    for (const auto& table : pg_register_table_names()) {
        SCOPED_TRACE(table);
        EXPECT_EQ(c.query("SELECT " + move_table_columns().at(table) + " FROM " + table + " ORDER BY 1"),
                  expected[table]);
    }
}

// A file an earlier program wrote, of version 1: drafts without the later
// columns, no print history, a date written with dashes.
TEST_F(PgRegisterMoveTest, AnEarlierRegisterArrivesCompletedAndItsDashedDatesWithSlashes)
{
    const std::string old = dir_ + "/old.db";
    testing::make_register(
        old,
        {{"drafts",
          "CREATE TABLE drafts (id INTEGER PRIMARY KEY AUTOINCREMENT, serial TEXT UNIQUE, date TEXT, "
          "payee_id INTEGER REFERENCES payees(id), drawer_id INTEGER REFERENCES drawers(id), amount REAL, "
          "due_date TEXT, purpose TEXT, status TEXT DEFAULT 'Active', created_at TEXT, updated_at TEXT)"},
         {"print_history", ""},
         {"drawer_layouts", ""}},
        {"INSERT INTO payees (id, payee_name) VALUES (4, 'P')",
         "INSERT INTO drafts (id, serial, date, payee_id, amount, due_date) VALUES "
         "(8, 'OLD-1', '15-01-2024', 4, 12.5, '15-02-2024 09:30:05')"});
    const std::string bytes = move_file_bytes(old);
    const MovedRegister moved = move_register_to_server(old, server_);
    EXPECT_EQ(move_file_bytes(old), bytes);
    EXPECT_EQ(moved.rows.at(2), (std::pair<std::string, std::int64_t>{"drafts", 1}));
    // The table is not in the old file; the move still lists it, with 0 rows, instead of leaving
    // it out.
    EXPECT_EQ(moved.rows.at(4), (std::pair<std::string, std::int64_t>{"print_history", 0}));
    // The dashes become slashes and a time after the date stays: 15-02-2024 09:30:05 arrives as
    // 15/02/2024 09:30:05. Columns the old table lacks arrive as NULL.
    EXPECT_EQ(server_.query("SELECT id, date, due_date, invoice_date, observation, amount FROM drafts"),
              (std::vector<Row>{{std::int64_t{8}, std::string("15/01/2024"), std::string("15/02/2024 09:30:05"),
                                 std::monostate{}, std::monostate{}, 12.5}}));
}

// Whatever stops a move, the server's register keeps no row of it (a
// server that held rows keeps only those) and the file not a changed byte;
// the same database then takes the move.
TEST_F(PgRegisterMoveTest, AMoveThatFailsLeavesTheServerEmptyAndTheFileUntouched)
{
    const std::string bad = dir_ + "/bad.db";
    // Gives a function that copies the good register over the last case's file and then spoils the
    // copy. The statements are captured by value, since the list a case passes is gone by the time
    // the function runs.
    auto file_with = [&](const std::vector<std::string>& statements) {
        return [&, statements] {
            fs::copy_file(path_, bad, fs::copy_options::overwrite_existing);
            Connection c(bad);
            // With foreign keys enforced, the draft or layout naming a missing row would be
            // refused here and never reach the move.
            c.execute("PRAGMA foreign_keys = OFF");  // as an earlier program wrote
            for (const auto& s : statements)
                c.execute(s);
        };
    };
    // Wraps one statement as the hook the move calls before its check. Adding 1e-9 to 0.2 leaves
    // the number of rows as it was, so only a check of the values finds it; 1 / 0 makes the server
    // itself fail, which has another message.
    auto on_server = [](const char* sql) { return [sql](PgConnection& s) { s.execute(sql); }; };
    struct Case {
        const char* name;
        std::function<void()> make_file;  // writes `bad`
        std::function<void(PgConnection&)> before_check;
        const char* key;
        std::int64_t rows_before = 0;  // left on the server before the move
    } cases[] = {
        {"a draft naming a payee that is gone",
         file_with({"INSERT INTO drafts (id, serial, payee_id) VALUES (500, 'orphan', 404)"}),
         {},
         "err_pg_move_failed"},
        {"a layout of a drawer that is gone",
         file_with({"INSERT INTO drawer_layouts VALUES (404, '/x.json')"}),
         {},
         "err_pg_move_failed"},
        {"a text in an amount",
         file_with({"UPDATE drafts SET amount = 'twelve' WHERE id = 77"}),
         {},
         "err_pg_move_value"},
        {"a text in a payee id",
         file_with({"UPDATE drafts SET payee_id = 'one' WHERE id = 77"}),
         {},
         "err_pg_move_value"},
        {"a text holding NUL",
         file_with({"UPDATE payees SET address = 'a' || char(0) || 'b' WHERE id = 1"}),
         {},
         "err_pg_move_value"},
        {"bytes in a text column",
         file_with({"UPDATE drafts SET purpose = x'00ff' WHERE id = 2"}),
         {},
         "err_pg_move_value"},
        {"an invalid UTF-8 text",
         file_with({"UPDATE drafts SET purpose = CAST(x'c328' AS TEXT) WHERE id = 2"}),
         {},
         "err_pg_move_failed"},
        {"a row lost on the way", file_with({}), on_server("DELETE FROM print_history WHERE id = 12"),
         "err_pg_move_mismatch"},
        {"an amount changed on the way", file_with({}),
         on_server("UPDATE drafts SET amount = amount + 1e-9 WHERE id = 77"), "err_pg_move_mismatch"},
        {"an id changed on the way", file_with({}), on_server("UPDATE drafts SET id = id + 1 WHERE id = 77"),
         "err_pg_move_mismatch"},
        {"a text cut on the way", file_with({}), on_server("UPDATE payees SET address = '' WHERE id = 5"),
         "err_pg_move_mismatch"},
        {"a NULL filled on the way", file_with({}), on_server("UPDATE drafts SET due_date = '' WHERE id = 77"),
         "err_pg_move_mismatch"},
        {"the server failing late", file_with({}), on_server("SELECT 1 / 0"), "err_pg_move_failed"},
        {"a damaged file",
         [&] { std::ofstream(bad, std::ios::binary) << testing::damaged_in_the_middle(move_file_bytes(path_)); },
         {},
         "err_pg_move_source"},
        {"a file that is no register", [&] { std::ofstream(bad) << "payee,amount\nA,1\n"; }, {}, "err_pg_move_source"},
        {"a table of another shape",
         [&] {
             // The case before left plain text under this name, so it is removed and make_register
             // starts without a file there.
             fs::remove(bad);
             testing::make_register(bad, {{"payees", "CREATE TABLE payees (id INTEGER PRIMARY KEY, name BLOB)"}}, {});
         },
         {},
         "err_pg_move_source"},
        {"a server register holding a row", file_with({}), {}, "err_pg_move_not_empty", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make_file();
        if (c.rows_before) {
            bring_pg_schema_up_to_date(server_);
            server_.execute("INSERT INTO payees (payee_name) VALUES ('already there')");
        }
        const auto before = move_folder_bytes(dir_);
        const std::string text = t(c.key);
        try {
            move_register_to_server(bad, server_, {}, {c.before_check});
            ADD_FAILURE() << "moved";
        } catch (const DbError& e) {
            // The text was fetched without values, so its placeholders are still in it. It is cut
            // at the first brace, or kept whole if there is none, and rfind at position 0 asks
            // whether the message begins with it.
            EXPECT_EQ(std::string(e.what()).rfind(text.substr(0, text.find('{')), 0), 0u) << e.what();
        }
        EXPECT_EQ(move_folder_bytes(dir_), before);
        EXPECT_FALSE(server_.transaction_failed());
        // That is 0, or 1 where the case put a payee there first: a move refused for that reason
        // must not clear what it found.
        EXPECT_EQ(server_rows(server_), c.rows_before);
        // Only payees can hold a row at this point, the one a case put in, so emptying it readies
        // the database for the next move.
        server_.execute("DELETE FROM payees");
    }
    move_register_to_server(path_, server_);
    EXPECT_EQ(server_table("drafts"), file_rows("drafts"));
}

// The file is read in one read transaction held until the copy is checked:
// a clerk's save in the meantime cannot land between two tables' reads.
TEST_F(PgRegisterMoveTest, NoSaveToTheFileLandsWhileItIsRead)
{
    std::string writer_failure;
    // The hook runs inside the move, while the file's read transaction is open, so the clerk's
    // save is tried at just that time. Its error is kept here rather than let out, which would
    // stop the move.
    move_register_to_server(path_, server_, {}, {[&](PgConnection&) {
                                try {
                                    Connection clerk(path_);
                                    // The move cannot go on until the hook returns, so waiting for
                                    // its lock would be in vain; with 0, SQLite reports the file
                                    // busy at once.
                                    clerk.execute("PRAGMA busy_timeout = 0");
                                    clerk.execute("INSERT INTO payees (payee_name) VALUES ('meanwhile')");
                                } catch (const DbError& e) {
                                    writer_failure = e.what();
                                }
                            }});
    EXPECT_NE(writer_failure, "") << "a save went into the file while it was read";
    EXPECT_EQ(server_table("payees"), file_rows("payees"));
}

TEST_F(PgRegisterMoveTest, ProgressIsToldEveryFewThousandRowsUpToTheTotal)
{
    {
        // The block closes this connection before the move opens the file.
        Connection c(path_);
        Transaction tx(c);
        for (int i = 0; i < 10000; ++i)
            c.execute("INSERT INTO drafts (serial, payee_id, drawer_id, amount) VALUES (?, 1, 3, ?)",
                      {"B-" + std::to_string(i), i * 0.37});
        tx.commit();
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> told;
    move_register_to_server(path_, server_,
                            [&](std::int64_t done, std::int64_t total) { told.emplace_back(done, total); });
    // Three reports at least: the start, the end and one between. No more than ten for 10013 rows
    // keeps them over a thousand rows apart on average.
    ASSERT_GE(told.size(), 3u);
    EXPECT_LE(told.size(), 10u);
    // 10000 drafts added here and the 13 rows from SetUp.
    EXPECT_EQ(told.front(), (std::pair<std::int64_t, std::int64_t>{0, 10013}));
    EXPECT_EQ(told.back(), (std::pair<std::int64_t, std::int64_t>{10013, 10013}));
    // The counts rise strictly, so the total is not told twice when the last batch ends on it.
    for (std::size_t i = 1; i < told.size(); ++i)
        EXPECT_GT(told[i].first, told[i - 1].first);
    EXPECT_EQ(server_.query("SELECT count(*), sum(amount) FROM drafts").at(0),
              Connection(path_).query("SELECT count(*), sum(amount) FROM drafts").at(0));
}

}  // namespace
}  // namespace bank_draft
