#include "app_paths.h"
#include "store/database.h"
#include "store/shared_reader.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace bank_draft::testing {
namespace {

std::int64_t payees_seen() { return value_number(shared_reader(DB_PATH).query("SELECT count(*) FROM payees").at(0).at(0)); }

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

}  // namespace
}  // namespace bank_draft::testing
