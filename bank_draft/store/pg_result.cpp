/*
 * Turns what a PostgreSQL server answered into the program's values through libpq. The one shared
 * state is the PGresult pointer, which the object owns alone: a move leaves null behind, and the
 * destructor frees what is left. A cell is picked by row and column, its column's type OID chooses
 * one of the text readers, and whole rows are built cell by cell from value().
 */
#include "pg_result.h"

#include "number_text.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

namespace bank_draft {
namespace {

// Type OIDs of the server's built-in types; fixed in its catalogue for good.
constexpr Oid PG_BOOL = 16;
constexpr Oid PG_INT8 = 20;
constexpr Oid PG_INT2 = 21;
constexpr Oid PG_INT4 = 23;
constexpr Oid PG_OID = 26;
constexpr Oid PG_FLOAT4 = 700;
constexpr Oid PG_FLOAT8 = 701;
constexpr Oid PG_NUMERIC = 1700;

// Takes the text only as a whole: "12" gives 12, while "", "12a", "+5" and a number beyond 64 bits
// give nothing.
std::optional<std::int64_t> pg_integer_text(std::string_view text)
{
    std::int64_t out = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return out;
}

// The server writes non-finite values as words of its own.
std::optional<double> pg_real_text(std::string_view text)
{
    if (text == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (text == "Infinity")
        return std::numeric_limits<double>::infinity();
    if (text == "-Infinity")
        return -std::numeric_limits<double>::infinity();
    return read_decimal(text);
}

}  // namespace

PgResult::~PgResult() { PQclear(result_); }

// The source is left with null, which PQclear ignores, so the result is freed once.
PgResult::PgResult(PgResult&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}

PgResult& PgResult::operator=(PgResult&& other) noexcept
{
    // Without this test a self-move would free the result and then keep the dangling pointer.
    if (this != &other) {
        PQclear(result_);
        result_ = std::exchange(other.result_, nullptr);
    }
    return *this;
}

int PgResult::rows() const { return PQntuples(result_); }

int PgResult::columns() const { return PQnfields(result_); }

std::string PgResult::column_name(int column) const
{
    const char* name = PQfname(result_, column);
    // PQfname gives null for a column out of range, and a std::string must not be built from null.
    return name ? name : "";
}

Value PgResult::value(int row, int column) const
{
    // Asked first, because PQgetvalue gives an empty string for NULL and an empty text alike.
    if (PQgetisnull(result_, row, column))
        return std::monostate{};
    std::string_view text(PQgetvalue(result_, row, column),
                          static_cast<std::size_t>(PQgetlength(result_, row, column)));
    switch (PQftype(result_, column)) {
        case PG_BOOL:
            return std::int64_t{text == "t" ? 1 : 0};
        case PG_INT2:
        case PG_INT4:
        case PG_INT8:
        case PG_OID:
            if (auto i = pg_integer_text(text))
                return *i;
            // A text that does not read as a number leaves the switch and is returned as text, so
            // no value is lost.
            break;
        case PG_FLOAT4:
        case PG_FLOAT8:
            if (auto d = pg_real_text(text))
                return *d;
            break;
        case PG_NUMERIC:
            // A point, an exponent or the letters of NaN and Infinity mean a real: "15" gives the
            // integer 15, "15.00" the real 15.0. Digits too many for 64 bits fail the integer
            // reader and are tried as a real.
            if (text.find_first_of(".eEIN") == std::string_view::npos)
                if (auto i = pg_integer_text(text))
                    return *i;
            if (auto d = pg_real_text(text))
                return *d;
            break;
        default:
            break;
    }
    return std::string(text);
}

bool PgResult::is_null(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }

// NULL comes out as an empty view here; is_null() tells it from an empty text.
std::string_view PgResult::text(int row, int column) const
{
    return {PQgetvalue(result_, row, column), static_cast<std::size_t>(PQgetlength(result_, row, column))};
}

// Booleans count as numbers because value() gives them as 0 or 1.
bool PgResult::is_number(int column) const
{
    switch (PQftype(result_, column)) {
        case PG_BOOL:
        case PG_INT2:
        case PG_INT4:
        case PG_INT8:
        case PG_OID:
        case PG_FLOAT4:
        case PG_FLOAT8:
        case PG_NUMERIC:
            return true;
        default:
            return false;
    }
}

Row PgResult::row(int index) const
{
    Row out;
    int n = columns();
    out.reserve(static_cast<std::size_t>(n));
    for (int c = 0; c < n; ++c)
        out.push_back(value(index, c));
    return out;
}

std::vector<Row> PgResult::all_rows() const
{
    std::vector<Row> out;
    int n = rows();
    out.reserve(static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r)
        out.push_back(row(r));
    return out;
}

int PgResult::changed() const
{
    const char* n = PQcmdTuples(result_);
    // PQcmdTuples gives an empty string for a statement without a count; the integer reader
    // refuses it, and the answer becomes 0.
    auto count = n ? pg_integer_text(n) : std::nullopt;
    return count ? static_cast<int>(*count) : 0;
}

}  // namespace bank_draft
