#include "errors.h"
#include "store/pg_connection.h"
#include "support/pg_lab.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

namespace bank_draft {
namespace {

using testing::CleanPgEnvironment;
using testing::pg_lab;

// A table of the test's own in the shared database (tests run side by side),
// and a second connection that sees only what was committed.
class PgTransactionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int tables = 0;
        table_ = "pg_tx_" + std::to_string(getpid()) + "_" + std::to_string(++tables);
        conn_.execute("CREATE TABLE " + table_ + " (serial text PRIMARY KEY, amount numeric CHECK (amount > 0))");
    }
    void TearDown() override { other_.execute("DROP TABLE IF EXISTS " + table_); }

    std::int64_t committed_rows()
    {
        return std::get<std::int64_t>(other_.query("SELECT count(*) FROM " + table_)[0][0]);
    }
    void insert(const std::string& serial, double amount)
    {
        conn_.execute("INSERT INTO " + table_ + " VALUES ($1, $2)", {serial, amount});
    }

    CleanPgEnvironment env_;
    PgConnection conn_{pg_lab().socket_conninfo()};
    PgConnection other_{pg_lab().socket_conninfo()};
    std::string table_;
};

TEST_F(PgTransactionTest, CommitKeepsEveryStatement)
{
    {
        PgTransaction tx(conn_);
        insert("A-1", 10);
        insert("A-2", 20);
        EXPECT_EQ(committed_rows(), 0);
        tx.commit();
    }
    EXPECT_EQ(committed_rows(), 2);
}

// Whatever ends a transaction before its commit, nothing of it stays.
TEST_F(PgTransactionTest, AnythingShortOfCommitLeavesNothing)
{
    struct Case {
        const char* name;
        std::function<void()> after_first_insert;
        int sqlstate;    // of the failure thrown, 0 for none
        bool integrity;  // thrown as IntegrityError
    } cases[] = {
        {"guard left without commit", [] {}, 0, false},
        {"duplicate key", [&] { insert("B-1", 5); }, pg_sqlstate("23505"), true},
        {"check constraint", [&] { insert("B-2", -5); }, pg_sqlstate("23514"), true},
        {"division by zero", [&] { conn_.query("SELECT 1 / 0"); }, pg_sqlstate("22012"), false},
        {"unknown table", [&] { conn_.query("SELECT * FROM pg_no_such_table"); }, pg_sqlstate("42P01"), false},
        {"two statements in one text", [&] { conn_.execute("SELECT 1; SELECT 2"); }, pg_sqlstate("42601"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            PgTransaction tx(conn_);
            insert("B-1", 1);
            c.after_first_insert();
            EXPECT_EQ(c.sqlstate, 0) << "nothing thrown";
        } catch (const IntegrityError& e) {
            EXPECT_TRUE(c.integrity) << e.what();
            EXPECT_EQ(e.code(), c.sqlstate) << e.what();
        } catch (const DbError& e) {
            EXPECT_FALSE(c.integrity) << e.what();
            EXPECT_EQ(e.code(), c.sqlstate) << e.what();
        }
        EXPECT_EQ(committed_rows(), 0);
        // The connection is out of the failed transaction and takes statements.
        EXPECT_FALSE(conn_.transaction_failed());
        EXPECT_EQ(conn_.query("SELECT 1")[0][0], Value(std::int64_t{1}));
    }
}

// The server answers COMMIT after a failed statement by rolling back without
// an error: a caller that caught the failure must not believe it saved.
TEST_F(PgTransactionTest, CommitAfterACaughtFailureThrowsAndSavesNothing)
{
    PgTransaction tx(conn_);
    insert("C-1", 1);
    EXPECT_THROW(insert("C-1", 2), IntegrityError);
    EXPECT_TRUE(conn_.transaction_failed());
    try {
        tx.commit();
        ADD_FAILURE() << "commit reported success";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), pg_sqlstate("25P02"));
    }
    EXPECT_EQ(committed_rows(), 0);
    EXPECT_FALSE(conn_.transaction_failed());
    insert("C-2", 3);
    EXPECT_EQ(committed_rows(), 1);
}

TEST_F(PgTransactionTest, AFailedStatementNamesTheServersReason)
{
    insert("D-1", 1);
    try {
        insert("D-1", 1);
        ADD_FAILURE() << "duplicate accepted";
    } catch (const IntegrityError& e) {
        std::string message = e.what();
        // The constraint's name, from the server's own words.
        EXPECT_NE(message.find(table_ + "_pkey"), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace bank_draft
