#include "store/server_register_name.h"

#include <gtest/gtest.h>

#include <string>

namespace bank_draft {
namespace {

// Read from the URI alone, as libpq would fill what it leaves out; the
// password never shows.
TEST(ServerRegisterName, TheDatabaseAndTheServerComeFromTheURIAlone)
{
    struct Case {
        std::string url;
        std::string database;
        std::string server;
    };
    const Case cases[] = {
        {"postgresql://clerk@db.example/register", "register", "db.example:5432"},
        {"postgresql://clerk:s3cret@db.example:5433/register?sslmode=require", "register", "db.example:5433"},
        {"postgresql://clerk@/register?host=%2Frun%2Fpostgresql&port=6543", "register", "/run/postgresql:6543"},
        {"postgresql:///?service=velmora", "velmora", "service velmora"},
        {"postgresql://clerk@db.example", "clerk", "db.example:5432"},
        {"postgresql://db/register?password=s3cret", "register", "db:5432"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const ServerRegisterName name = server_register_name_in(c.url);
        EXPECT_EQ(name.database, c.database);
        EXPECT_EQ(name.server, c.server);
        EXPECT_EQ((name.database + name.server).find("s3cret"), std::string::npos);
    }
}

}  // namespace
}  // namespace bank_draft
