/*
 * Gives each test an empty register of the kind its parameter names: a server run points DB_PATH
 * at a scratch schema before init_db, a file run uses DB_PATH as it stands.
 */
#include "support/register_stores.h"

#include "app_paths.h"
#include "clock.h"
#include "store/pg_pool.h"
#include "store/schema.h"
#include "support/pg_lab.h"

namespace bank_draft::testing {

std::string store_name(const ::testing::TestParamInfo<StoreKind>& info)
{
    return info.param == StoreKind::file ? "File" : "Server";
}

StoreTest::StoreTest() = default;
StoreTest::~StoreTest() = default;

void StoreTest::SetUp()
{
    if (on_server()) {
        // Made before the schema, whose constructor already connects, and released after it.
        env_ = std::make_unique<CleanPgEnvironment>();
        schema_ = std::make_unique<PgScratchSchema>();
        DB_PATH = schema_->register_url();
    }
    init_db(DB_PATH);
}

void StoreTest::TearDown()
{
    set_clock(nullptr);
    // The schema goes: connections kept to it would find nothing there.
    close_idle_pg_connections();
    schema_.reset();
    env_.reset();
}

}  // namespace bank_draft::testing
