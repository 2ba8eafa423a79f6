/*
 * Brings PostgreSQL databases up to the register's schema and checks the result through the
 * server's own catalogs. The tests cover a first and a repeated start, the constraints and row
 * versions the schema keeps, the notices sent on commit, the databases a start refuses, and
 * several starts at once. Those that must prove nothing changed take a listing of the schema's
 * objects before and after and compare the two.
 */
#include "store/pg_schema.h"
#include "errors.h"
#include "store/pg_connection.h"
#include "support/pg_lab.h"
#include "support/scoped_language.h"
#include "translations.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace bank_draft {
namespace {

using testing::CleanPgEnvironment;
using testing::PgScratchDatabase;

// Every relation of the database's public schema, with its kind, and the
// recorded steps: what a refused start must leave as it was.
std::vector<Row> pg_schema_objects(PgConnection& conn)
{
    // pg_class also holds indexes, sequences and views, so a stray one of these shows up as well
    // as a table. The casts turn the catalog's own name and char types into plain text.
    auto rows = conn.query(
        "SELECT c.relname::text, c.relkind::text FROM pg_class c "
        "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'public' ORDER BY 1");
    // to_regclass gives NULL for a missing table where a direct SELECT would fail, so a database
    // without the register can be listed too. The time of each step is included, so a step
    // recorded anew would differ even under the same number.
    if (!is_null(conn.query("SELECT to_regclass('velmora_schema')::text").at(0).at(0)))
        for (auto& r : conn.query("SELECT 'step ' || step::text, applied_at::text FROM velmora_schema ORDER BY step"))
            rows.push_back(r);
    return rows;
}

class PgSchemaTest : public ::testing::Test {
protected:
    CleanPgEnvironment env_;
    PgScratchDatabase db_;
    PgConnection conn_{db_.conninfo()};
};

// Whoever writes a row, its version counts the saves and the other clerks
// hear of the change once it commits, not before.
TEST_F(PgSchemaTest, EverySaveCountsUpTheRowVersionAndIsToldOnCommit)
{
    bring_pg_schema_up_to_date(conn_);
    PgConnection listener(db_.conninfo());
    // Listening must begin before the first insert, since PostgreSQL does not deliver notices
    // committed earlier to a later listener.
    listener.listen(PG_REGISTER_CHANNEL);
    conn_.execute("INSERT INTO payees (payee_name) VALUES ('Alpha')");
    auto told = listener.wait_for_notification(std::chrono::seconds(5));
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(told->payload, "payees");
    {
        PgTransaction tx(conn_);
        conn_.execute("UPDATE payees SET payee_name = 'Beta'");
        conn_.execute("UPDATE payees SET address = 'Sfax', row_version = 1");  // a writer cannot set it back
        // The server holds notices back until commit, so the listener hears nothing while the
        // transaction is open. The short wait is spent in full on every passing run.
        EXPECT_FALSE(listener.wait_for_notification(std::chrono::milliseconds(200)).has_value());
        tx.commit();
    }
    // The insert gives version 1, the first update 2, and the second 3, although that update
    // writes 1 itself.
    EXPECT_EQ(conn_.query("SELECT row_version FROM payees").at(0).at(0), Value(std::int64_t{3}));
    told = listener.wait_for_notification(std::chrono::seconds(5));
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(told->payload, "payees");
}

TEST_F(PgSchemaTest, AnEmptyDatabaseGetsTheRegisterAndASecondStartChangesNothing)
{
    // Step 0 stands for a database in which no step has been recorded.
    EXPECT_EQ(pg_schema_step(conn_), 0);
    bring_pg_schema_up_to_date(conn_);
    EXPECT_EQ(pg_schema_step(conn_), PG_SCHEMA_STEP);
    for (const auto& table : pg_register_table_names())
        EXPECT_EQ(conn_.query("SELECT to_regclass($1)::text", {table}).at(0).at(0), Value(table));
    // The columns keep what a file holds: 64-bit ids, doubles, texts.
    EXPECT_EQ(conn_.query("SELECT column_name::text, data_type::text, is_nullable::text, column_default::text "
                          "FROM information_schema.columns WHERE table_name = 'drafts' "
                          "AND column_name IN ('id', 'amount', 'date', 'status', 'row_version') ORDER BY 1"),
              (std::vector<Row>{
                  {std::string("amount"), std::string("double precision"), std::string("YES"), std::monostate{}},
                  {std::string("date"), std::string("text"), std::string("YES"), std::monostate{}},
                  {std::string("id"), std::string("bigint"), std::string("NO"), std::monostate{}},
                  {std::string("row_version"), std::string("bigint"), std::string("NO"), std::string("1")},
                  {std::string("status"), std::string("text"), std::string("YES"), std::string("'Active'::text")},
              }));
    const auto first = pg_schema_objects(conn_);
    bring_pg_schema_up_to_date(conn_);
    EXPECT_EQ(pg_schema_objects(conn_), first);
    // There is one row for each step, so the count equals the latest step, and the second start
    // has added none.
    EXPECT_EQ(conn_.query("SELECT count(*) FROM velmora_schema").at(0).at(0), Value(std::int64_t{PG_SCHEMA_STEP}));
}

// The file's constraints hold on the server: a unique serial, a payee or
// drawer kept while a draft names it, a layout going with its drawer, and
// the print history naming drafts without a reference.
TEST_F(PgSchemaTest, TheServerKeepsTheFilesConstraints)
{
    bring_pg_schema_up_to_date(conn_);
    conn_.execute("INSERT INTO payees (id, payee_name) VALUES (7, 'P')");
    conn_.execute("INSERT INTO drawers (id, drawer_name) VALUES (9, 'D'), (10, 'E')");
    conn_.execute("INSERT INTO drawer_layouts VALUES (10, '/l.json')");
    // This draft keeps payee 7 and drawer 9 in use. Drawer 10 has only a layout, so it can be
    // deleted below.
    conn_.execute("INSERT INTO drafts (id, serial, payee_id, drawer_id) VALUES (1000, 'S-1', 7, 9)");
    struct Case {
        const char* name;
        const char* sql;
        // Classes of refusal are told apart by SQLSTATE: 23505 is a unique violation, 23503 a
        // foreign key violation and 23502 a NULL in a NOT NULL column.
        int sqlstate;  // 0: accepted
    } cases[] = {
        {"same serial", "INSERT INTO drafts (serial) VALUES ('S-1')", pg_sqlstate("23505")},
        {"payee in use", "DELETE FROM payees WHERE id = 7", pg_sqlstate("23503")},
        {"drawer in use", "DELETE FROM drawers WHERE id = 9", pg_sqlstate("23503")},
        {"unknown payee", "INSERT INTO drafts (serial, payee_id) VALUES ('S-2', 8)", pg_sqlstate("23503")},
        {"payee without a name", "INSERT INTO payees (payee_name) VALUES (NULL)", pg_sqlstate("23502")},
        {"history of a draft that is gone", "INSERT INTO print_history (draft_id, state) VALUES (99, 'sent')", 0},
        {"drawer with a layout", "DELETE FROM drawers WHERE id = 10", 0},
        {"two drafts without a serial", "INSERT INTO drafts (serial) VALUES (NULL), (NULL)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Each statement runs in a transaction of its own, so a refused one is undone alone
            // and the next case can go on. An error other than IntegrityError is not caught here
            // and fails the test.
            conn_.execute(c.sql);
            EXPECT_EQ(c.sqlstate, 0) << "accepted";
        } catch (const IntegrityError& e) {
            EXPECT_EQ(e.code(), c.sqlstate) << e.what();
        }
    }
    // The only layout belonged to drawer 10 and went when that drawer was deleted.
    EXPECT_EQ(conn_.query("SELECT count(*) FROM drawer_layouts").at(0).at(0), Value(std::int64_t{0}));
    // The refused deletes of its payee and drawer do not count as saves of the draft.
    EXPECT_EQ(conn_.query("SELECT row_version FROM drafts WHERE id = 1000").at(0).at(0), Value(std::int64_t{1}));
}

// What a start refuses, before it writes anything.
TEST(PgSchemaRefusalTest, ADatabaseThatIsNotTheRegistersOrIsOfALaterStepIsRefusedUntouched)
{
    CleanPgEnvironment env;
    struct Case {
        const char* name;
        const char* options;  // of CREATE DATABASE
        std::function<void(PgConnection&)> prepare;
        const char* key;
        std::string named;  // a text the message must hold
    } cases[] = {
        {"a table of someone else", "", [](PgConnection& c) { c.execute("CREATE TABLE clients (id int)"); },
         "err_pg_schema_foreign", "clients"},
        {"a table of the register's name, not ours", "",
         [](PgConnection& c) { c.execute("CREATE TABLE drafts (id int)"); }, "err_pg_schema_foreign", "drafts"},
        {"a view beside the register", "",
         [](PgConnection& c) {
             bring_pg_schema_up_to_date(c);
             c.execute("CREATE VIEW big_drafts AS SELECT * FROM drafts WHERE amount > 1000");
         },
         "err_pg_schema_foreign", "big_drafts"},
        {"a later step", "",
         [](PgConnection& c) {
             bring_pg_schema_up_to_date(c);
             c.execute("INSERT INTO velmora_schema (step) VALUES ($1)", {std::int64_t{PG_SCHEMA_STEP + 1}});
         },
         "err_pg_schema_later", std::to_string(PG_SCHEMA_STEP + 1)},
        {"not UTF-8", "ENCODING 'LATIN1' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0", [](PgConnection&) {},
         "err_pg_schema_encoding", "LATIN1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PgScratchDatabase db(c.options);
        PgConnection conn(db.conninfo());
        c.prepare(conn);
        // Taken after prepare, so the listing includes the foreign object or later step that the
        // refusal must leave in place.
        const auto before = pg_schema_objects(conn);
        // Each language makes a fresh attempt on the same connection, so the second also shows
        // that the first refusal left the connection usable.
        for (const char* lang : {"en", "fr"}) {
            ScopedLanguage language(lang);
            const std::string text = t(c.key);
            // Only the words before the first placeholder are fixed. The value filled in, such as
            // the table's name, is looked for separately and may stand anywhere in the message.
            const std::string lead = text.substr(0, text.find('{'));
            try {
                bring_pg_schema_up_to_date(conn);
                ADD_FAILURE() << "accepted";
            } catch (const DbError& e) {
                const std::string message = e.what();
                EXPECT_EQ(message.rfind(lead, 0), 0u) << message;
                EXPECT_NE(message.find(c.named), std::string::npos) << message;
            }
        }
        EXPECT_EQ(pg_schema_objects(conn), before);
        EXPECT_FALSE(conn.transaction_failed());
    }
}

// Clerks starting at once on a new server: one makes the register, the
// others wait for it and find it made.
TEST_F(PgSchemaTest, ClerksStartingTogetherMakeTheRegisterOnce)
{
    // Sized before the threads start, and each thread writes only its own element, so no lock is
    // needed. The strings are read after every thread is joined.
    std::vector<std::string> failures(3);
    std::vector<std::thread> clerks;
    for (std::size_t i = 0; i < failures.size(); ++i)
        clerks.emplace_back([&, i] {
            // An exception leaving a thread's function would end the whole program, so its text is
            // kept for the main thread to report.
            try {
                // Each thread opens its own connection, as a libpq connection must not be used by
                // two threads at once.
                PgConnection own(db_.conninfo());
                bring_pg_schema_up_to_date(own);
            } catch (const std::exception& e) {
                failures[i] = e.what();
            }
        });
    for (auto& c : clerks)
        c.join();
    for (const auto& f : failures)
        EXPECT_EQ(f, "");
    // If two clerks had both recorded a step, the count would be higher than the highest step.
    EXPECT_EQ(conn_.query("SELECT count(*), max(step) FROM velmora_schema").at(0),
              (Row{std::int64_t{PG_SCHEMA_STEP}, std::int64_t{PG_SCHEMA_STEP}}));
}

}  // namespace
}  // namespace bank_draft
