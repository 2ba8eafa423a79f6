#include "store/database.h"
#include "errors.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

namespace bank_draft {
namespace {

using testing::AppDirTest;

TEST_F(AppDirTest, ConnectionEnforcesForeignKeys)
{
    Connection conn;
    EXPECT_THROW(conn.execute("INSERT INTO drafts (serial, payee_id) VALUES (?, ?)", {std::string("BD-1"), std::int64_t{99}}),
                 IntegrityError);
}

TEST_F(AppDirTest, TransactionRollsBackUnlessCommitted)
{
    Connection conn;
    {
        Transaction tx(conn);
        conn.execute("INSERT INTO payees (payee_name, address) VALUES (?, ?)", {std::string("A"), std::string("")});
    }
    EXPECT_TRUE(conn.query("SELECT id FROM payees").empty());
    {
        Transaction tx(conn);
        conn.execute("INSERT INTO payees (payee_name, address) VALUES (?, ?)", {std::string("A"), std::monostate{}});
        tx.commit();
    }
    auto rows = conn.query("SELECT payee_name, address FROM payees");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<std::string>(rows[0][0]), "A");
    EXPECT_TRUE(is_null(rows[0][1]));
}

}  // namespace
}  // namespace bank_draft
