#include "store/shared_reader.h"
#include "app_paths.h"
#include "errors.h"
#include "store/database.h"
#include "store/pg_connection.h"
#include "store/pg_pool.h"
#include "store/schema.h"
#include "support/pg_lab.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace bank_draft::testing {
namespace {

std::int64_t payees_seen()
{
    return value_number(shared_reader(DB_PATH).query("SELECT count(*) FROM payees").at(0).at(0));
}

void add_payee(const std::string& db)
{
    Connection conn(db);
    conn.execute("INSERT INTO payees (payee_name) VALUES ('A')");
}

using SharedReaderTest = AppDirTest;

// Whatever happened to the file since the last read, the next read shows
// what the file now holds.
TEST_F(SharedReaderTest, ReadsWhatTheFileHoldsAfterEveryKindOfChange)
{
    EXPECT_EQ(payees_seen(), 0);
    add_payee(DB_PATH);  // written through another connection
    EXPECT_EQ(payees_seen(), 1);

    // Replaced under its name, as a restore does.
    const std::string other = dir.file("other.db");
    std::filesystem::copy_file(DB_PATH, other);
    add_payee(other);
    add_payee(other);
    std::filesystem::rename(other, DB_PATH);
    EXPECT_EQ(payees_seen(), 3);

    // Another register altogether.
    const std::string moved_to = dir.file("elsewhere.db");
    std::filesystem::copy_file(DB_PATH, moved_to);
    add_payee(moved_to);
    const std::string kept = DB_PATH;
    DB_PATH = moved_to;
    EXPECT_EQ(payees_seen(), 4);
    DB_PATH = kept;
    EXPECT_EQ(payees_seen(), 3);

    close_shared_reader();
    EXPECT_TRUE(std::filesystem::remove(DB_PATH));
}

// On a server there is no file to watch: the reader keeps its pooled
// connection, sees other clerks' saves, and takes another when the server
// dropped it.
TEST(SharedServerReaderTest, KeepsItsConnectionAndTakesAnotherWhenTheServerDroppedIt)
{
    CleanPgEnvironment env;
    PgScratchSchema schema;
    const std::string url = schema.register_url();
    init_db(url);
    Connection& reader = shared_reader(url);
    const int pid = reader.server()->backend_pid();
    EXPECT_EQ(reader.query("SELECT count(*) FROM payees").at(0).at(0), Value(std::int64_t{0}));
    add_payee(url);
    EXPECT_EQ(&shared_reader(url), &reader);
    EXPECT_EQ(shared_reader(url).server()->backend_pid(), pid);
    EXPECT_EQ(shared_reader(url).query("SELECT count(*) FROM payees").at(0).at(0), Value(std::int64_t{1}));

    {
        PgConnection admin(pg_lab().socket_conninfo());
        admin.query("SELECT pg_terminate_backend($1)", {std::int64_t{pid}});
    }
    // The read in flight fails and says so; the next one is served again.
    EXPECT_THROW(shared_reader(url).query("SELECT count(*) FROM payees"), DbError);
    EXPECT_EQ(shared_reader(url).query("SELECT count(*) FROM payees").at(0).at(0), Value(std::int64_t{1}));
    EXPECT_NE(shared_reader(url).server()->backend_pid(), pid);
    close_shared_reader();
    close_idle_pg_connections();
}

}  // namespace
}  // namespace bank_draft::testing
