#include "register_url.h"

#include <gtest/gtest.h>

#include <string>

namespace bank_draft {
namespace {

struct UrlCase {
    std::string url;
    bool is_url;
    bool holds_password;
    std::string without;  // url_without_password
};

// The password may sit after the user name or in a parameter, whose name
// libpq decodes first; everything else of the URI is kept as written.
TEST(RegisterUrl, APasswordIsFoundWhereverLibpqWouldReadItAndLeftOut)
{
    const UrlCase cases[] = {
        {"postgresql://clerk@db.example:5432/register", true, false, "postgresql://clerk@db.example:5432/register"},
        {"postgres:///register?host=/run/pg&sslmode=verify-full", true, false,
         "postgres:///register?host=/run/pg&sslmode=verify-full"},
        {"postgresql://clerk:s3cret@db.example/register", true, true, "postgresql://clerk@db.example/register"},
        {"postgresql://clerk:@db/register", true, true, "postgresql://clerk@db/register"},
        {"postgresql://clerk:p%40ss@db/register?sslmode=require", true, true,
         "postgresql://clerk@db/register?sslmode=require"},
        {"postgresql://db/register?sslmode=require&password=s3cret&port=5433", true, true,
         "postgresql://db/register?sslmode=require&port=5433"},
        {"postgresql://db/register?pass%77ord=s3cret", true, true, "postgresql://db/register"},
        {"postgresql://db/register?passfile=/home/clerk/.pgpass", true, false,
         "postgresql://db/register?passfile=/home/clerk/.pgpass"},
        // An '@' in the path is no user's part.
        {"postgresql://db/reg@2024", true, false, "postgresql://db/reg@2024"},
        {"postgresql://[::1]:5432/register", true, false, "postgresql://[::1]:5432/register"},
        {"host=db password=s3cret", false, false, "host=db password=s3cret"},
        {"/home/clerk/bank_drafts.db", false, false, "/home/clerk/bank_drafts.db"},
        {"POSTGRESQL://db/register", false, false, "POSTGRESQL://db/register"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(is_register_url(c.url), c.is_url);
        EXPECT_EQ(url_holds_password(c.url), c.holds_password);
        EXPECT_EQ(url_without_password(c.url), c.without);
        EXPECT_FALSE(url_holds_password(url_without_password(c.url)) && c.is_url);
    }
}

}  // namespace
}  // namespace bank_draft
