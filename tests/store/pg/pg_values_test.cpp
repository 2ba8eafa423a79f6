/*
 * Sends values to PostgreSQL as parameters and checks what comes back as the program's Value. A
 * table of single-value queries covers the parameter kinds, their edge values and the server's
 * result types. Two further tests write to temporary tables, one with texts that look like SQL,
 * the other with typed columns and counts of changed rows. The helpers at the top compare values
 * and print them with their kind when a check fails.
 */
#include "errors.h"
#include "store/pg_connection.h"
#include "support/pg_lab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace bank_draft {
namespace {

using testing::CleanPgEnvironment;
using testing::pg_lab;

// Equal values, a NaN equal to a NaN.
bool pg_same_value(const Value& a, const Value& b)
{
    // get_if gives a null pointer when the value is of another kind, so the NaN rule applies only
    // when both are reals. It is needed because a NaN compares unequal even to itself.
    auto* x = std::get_if<double>(&a);
    auto* y = std::get_if<double>(&b);
    if (x && y && std::isnan(*x) && std::isnan(*y))
        return true;
    // Values of different kinds are unequal, so an integer 2 does not pass for a real 2.0.
    return a == b;
}

std::string pg_shown(const Value& v)
{
    // The names are picked by the variant's index, so they must stay in the order of Value's
    // alternatives.
    const char* kinds[] = {"null", "integer", "real", "text"};
    return std::string(kinds[v.index()]) + " " + value_text(v);
}

class PgValuesTest : public ::testing::Test {
protected:
    CleanPgEnvironment env_;
    PgConnection conn_{pg_lab().socket_conninfo()};
};

// What goes out as a parameter comes back as the same value, and each of the
// server's types comes back as the program's value SQLite would give.
TEST_F(PgValuesTest, ValuesGoOutAsParametersAndComeBackAsTheProgramsValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An integer parameter's size matters to the server: it can add an integer to a date but has
    // no such operator for bigint, so the 2 in the date case must go out as an integer. 3000000000
    // is beyond 32 bits and must still arrive whole.
    struct Case {
        const char* sql;
        std::vector<Value> params;
        // The kind is checked along with the value. A boolean comes back as 0 or 1. The sum over
        // bigint is numeric on the server, yet 5 is expected as an integer, while 2.50 and the
        // twenty-digit number, too large for 64 bits, are expected as reals.
        Value expected;
    } cases[] = {
        // Parameters: texts, NULL, integers and reals, their edges.
        {"SELECT $1::text",
         {std::string("Traite n\u00b0 7 \u2014 Z\u00fcrich, \u6771\u4eac \U0001F9FE")},
         std::string("Traite n\u00b0 7 \u2014 Z\u00fcrich, \u6771\u4eac \U0001F9FE")},
        {"SELECT $1::text", {std::string()}, std::string()},
        {"SELECT $1::text", {std::monostate{}}, std::monostate{}},
        {"SELECT $1::bigint", {std::monostate{}}, std::monostate{}},
        {"SELECT $1", {std::numeric_limits<std::int64_t>::max()}, std::numeric_limits<std::int64_t>::max()},
        {"SELECT $1", {std::numeric_limits<std::int64_t>::min()}, std::numeric_limits<std::int64_t>::min()},
        {"SELECT $1::integer + 1", {std::int64_t{41}}, std::int64_t{42}},
        // An integer that fits is an integer, as it would be written in SQL:
        // functions over integers take it.
        {"SELECT $1::date + $2", {std::string("2027-02-28"), std::int64_t{2}}, std::string("2027-03-02")},
        {"SELECT $1 + 1", {std::int64_t{3000000000}}, std::int64_t{3000000001}},
        {"SELECT $1", {0.1}, 0.1},
        {"SELECT $1", {-2.5e-300}, -2.5e-300},
        {"SELECT $1", {1.7976931348623157e308}, 1.7976931348623157e308},
        {"SELECT $1", {inf}, inf},
        {"SELECT $1", {-inf}, -inf},
        {"SELECT $1", {nan}, nan},
        // A text is read as what it meets, and stays a text otherwise.
        {"SELECT $1", {std::string("007")}, std::string("007")},
        {"SELECT $1::date + 1", {std::string("2027-02-28")}, std::string("2027-03-01")},
        {"SELECT $1::numeric(14,2) * 2", {std::string("1234.50")}, 2469.0},
        {"SELECT $1 = 2", {std::int64_t{2}}, std::int64_t{1}},
        // The server's types.
        {"SELECT 7::smallint", {}, std::int64_t{7}},
        {"SELECT 42::integer", {}, std::int64_t{42}},
        {"SELECT false", {}, std::int64_t{0}},
        {"SELECT count(*) FROM (VALUES (1), (2)) s(v)", {}, std::int64_t{2}},
        {"SELECT sum(v) FROM (VALUES (2::bigint), (3::bigint)) s(v)", {}, std::int64_t{5}},
        {"SELECT 2.50::numeric", {}, 2.5},
        {"SELECT 99999999999999999999::numeric", {}, 1e20},
        {"SELECT 'NaN'::numeric", {}, nan},
        {"SELECT 1.5::real", {}, 1.5},
        {"SELECT '-Infinity'::float8", {}, -inf},
        {"SELECT 'x'::varchar(3)", {}, std::string("x")},
        {"SELECT DATE '2027-01-03'", {}, std::string("2027-01-03")},
    };
    for (const auto& c : cases) {
        // Several cases share the same SQL, so the trace adds the first parameter to tell them
        // apart. A case without parameters must not be indexed.
        SCOPED_TRACE(std::string(c.sql) + (c.params.empty() ? "" : " with " + pg_shown(c.params[0])));
        auto rows = conn_.query(c.sql, c.params);
        // These stop the test at once, since the comparison below indexes the first row and
        // column.
        ASSERT_EQ(rows.size(), 1u);
        ASSERT_EQ(rows[0].size(), 1u);
        EXPECT_TRUE(pg_same_value(rows[0][0], c.expected))
            << "got " << pg_shown(rows[0][0]) << ", expected " << pg_shown(c.expected);
    }
}

TEST_F(PgValuesTest, TextWithQuotesAndSemicolonsStaysData)
{
    // A temporary table belongs to this connection alone, so tests running in the shared database
    // do not meet over its name.
    conn_.execute("CREATE TEMP TABLE pg_notes (id serial PRIMARY KEY, body text)");
    const std::vector<std::string> bodies = {
        "O'Brien & Sons", "x'); DROP TABLE pg_notes; --", "a;b;c", "\"quoted\" \\backslash\\ $1 %s ?", "E'\\x27'",
    };
    for (const auto& b : bodies)
        EXPECT_EQ(conn_.execute("INSERT INTO pg_notes (body) VALUES ($1)", {b}), 1);
    // The serial id follows the order of insertion, so row i belongs to body i.
    auto rows = conn_.query("SELECT body FROM pg_notes ORDER BY id");
    ASSERT_EQ(rows.size(), bodies.size());
    for (std::size_t i = 0; i < bodies.size(); ++i)
        EXPECT_EQ(rows[i][0], Value(bodies[i]));
    // The text holding a DROP TABLE also works as a search value, and it finds its one row in a
    // table that still exists.
    auto found = conn_.query("SELECT id FROM pg_notes WHERE body = $1", {bodies[1]});
    EXPECT_EQ(found.size(), 1u);
}

TEST_F(PgValuesTest, ParametersFillTypedColumnsAndCountTheRowsChanged)
{
    conn_.execute("CREATE TEMP TABLE pg_bills (amount numeric(14,2), due date, copies integer, note text)");
    // Twelve parameters fill three rows, and the result is the number of rows inserted. The
    // monostate is stored as NULL.
    EXPECT_EQ(conn_.execute("INSERT INTO pg_bills VALUES ($1, $2, $3, $4), ($5, $6, $7, $8), ($9, $10, $11, $12)",
                            {1234.5, std::string("2027-02-28"), std::int64_t{3}, std::monostate{},  //
                             0.01, std::string("2027-03-01"), std::int64_t{1}, std::string("b"),    //
                             99.99, std::string("2027-03-02"), std::int64_t{2}, std::string("c")}),
              3);
    EXPECT_EQ(conn_.query("SELECT amount, due, copies, note FROM pg_bills WHERE copies = $1", {std::int64_t{3}}),
              (std::vector<Row>{{1234.5, std::string("2027-02-28"), std::int64_t{3}, std::monostate{}}}));
    // The comparison is strict, so the bill due on 2027-02-28 stays as it is and the two March
    // bills change.
    EXPECT_EQ(
        conn_.execute("UPDATE pg_bills SET note = $1 WHERE due > $2", {std::string("late"), std::string("2027-02-28")}),
        2);
    // A statement that matches no row is not an error and returns 0.
    EXPECT_EQ(conn_.execute("DELETE FROM pg_bills WHERE amount > $1", {1e6}), 0);
    // 1234.50 + 0.01 + 99.99 is 1334.50. The server adds exact numerics, so the real that comes
    // back can be compared without a tolerance.
    EXPECT_EQ(conn_.query("SELECT sum(amount) FROM pg_bills")[0][0], Value(1334.5));
}

}  // namespace
}  // namespace bank_draft
