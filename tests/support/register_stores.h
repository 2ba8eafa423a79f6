#pragma once

#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace bank_draft::testing {

// The two kinds of register every core runs against.
enum class StoreKind { file, server };

// For INSTANTIATE_TEST_SUITE_P(Stores, Fixture, both_stores(), store_name).
inline auto both_stores() { return ::testing::Values(StoreKind::file, StoreKind::server); }
std::string store_name(const ::testing::TestParamInfo<StoreKind>& info);

class PgScratchSchema;
class CleanPgEnvironment;

// A temporary application directory and a new, empty register of the kind
// the test is run for, which DB_PATH names: the program's file in the
// directory, or a schema of the test's own on the private test server.
class StoreTest : public ::testing::TestWithParam<StoreKind> {
protected:
    StoreTest();
    ~StoreTest() override;
    void SetUp() override;
    void TearDown() override;

    bool on_server() const { return GetParam() == StoreKind::server; }

    TempAppDir dir;

private:
    std::unique_ptr<CleanPgEnvironment> env_;
    std::unique_ptr<PgScratchSchema> schema_;
};

}  // namespace bank_draft::testing
