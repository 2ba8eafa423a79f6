#include "row_scan.h"

#include "store/database.h"
#include "store/pg_result.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>

namespace bank_draft {

RowScan::RowScan(Connection& conn, std::string_view sql, const std::vector<Value>& params)
    : stmt_(conn.prepare(sql))
{
    stmt_.bind_all(params);
    // A server statement tells its columns once it has run.
    if (stmt_.handle())
        scratch_.resize(static_cast<std::size_t>(stmt_.column_count()));
}

bool RowScan::next()
{
    const bool row = stmt_.step();
    if (!stmt_.handle() && scratch_.empty())
        scratch_.resize(static_cast<std::size_t>(stmt_.column_count()));
    return row;
}

// On a server every value comes as the server's text of it, read as the
// column's type says: the plain path, with no per-cell copy either.
bool RowScan::server_null(int col) const
{
    return stmt_.server_result()->is_null(stmt_.server_row(), col);
}

Value RowScan::server_value(int col) const { return stmt_.server_result()->value(stmt_.server_row(), col); }

// Each column is fetched once per call and read through the value
// interface: the column accessors each repeat the statement's checks, which
// cost more than the read itself when every draft is scanned. Connections
// run without SQLite's mutexes, where a column's value may be read so.
sqlite3_value* RowScan::raw_value(int col) const
{
    return stmt_.handle() ? sqlite3_column_value(stmt_.handle(), col) : nullptr;
}

bool RowScan::is_null(int col) const
{
    if (!stmt_.handle())
        return server_null(col);
    return sqlite3_value_type(raw_value(col)) == SQLITE_NULL;
}

bool RowScan::is_text(int col) const
{
    if (!stmt_.handle())
        return !server_null(col) && !stmt_.server_result()->is_number(col);
    return sqlite3_value_type(raw_value(col)) == SQLITE_TEXT;
}

std::string_view RowScan::text(int col)
{
    if (!stmt_.handle()) {
        if (server_null(col))
            return {};
        if (!stmt_.server_result()->is_number(col))
            return stmt_.server_result()->text(stmt_.server_row(), col);
        // Numbers read as the text the rest of the program gives them.
        auto& s = scratch_[static_cast<std::size_t>(col)];
        s = value_text(server_value(col));
        return s;
    }
    sqlite3_value* v = raw_value(col);
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: {
            // Numbers read as the text the rest of the program gives them.
            auto& s = scratch_[static_cast<std::size_t>(col)];
            s = value_text(sqlite3_value_type(v) == SQLITE_INTEGER
                               ? Value{static_cast<std::int64_t>(sqlite3_value_int64(v))}
                               : Value{sqlite3_value_double(v)});
            return s;
        }
        default: {
            // The blob accessor hands out the text's bytes without making a
            // terminated copy of it.
            const void* p = sqlite3_value_blob(v);
            const int n = sqlite3_value_bytes(v);
            return p ? std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string_view();
        }
    }
}

std::optional<std::string_view> RowScan::opt_text(int col)
{
    if (is_null(col))
        return std::nullopt;
    return text(col);
}

double RowScan::number(int col) const
{
    if (!stmt_.handle())
        return value_number(server_value(col));
    sqlite3_value* v = raw_value(col);
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return sqlite3_value_double(v);
        case SQLITE_NULL:
            return 0.0;
        default: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            return value_number(Value{std::string(p ? p : "")});
        }
    }
}

double RowScan::amount(int col) const
{
    if (!stmt_.handle()) {
        const Value v = server_value(col);
        if (bank_draft::is_null(v))
            return 0.0;
        const double* d = std::get_if<double>(&v);
        const std::int64_t* i = std::get_if<std::int64_t>(&v);
        const double n = d ? *d : i ? static_cast<double>(*i) : std::numeric_limits<double>::quiet_NaN();
        return std::isfinite(n) ? n : std::numeric_limits<double>::quiet_NaN();
    }
    sqlite3_value* v = raw_value(col);
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(v);
            return std::isfinite(d) ? d : std::numeric_limits<double>::quiet_NaN();
        }
        case SQLITE_NULL:
            return 0.0;
        default:
            return std::numeric_limits<double>::quiet_NaN();
    }
}

std::optional<std::int64_t> RowScan::integer(int col) const
{
    if (!stmt_.handle()) {
        const Value v = server_value(col);
        if (const std::int64_t* i = std::get_if<std::int64_t>(&v))
            return *i;
        return std::nullopt;
    }
    sqlite3_value* v = raw_value(col);
    if (sqlite3_value_type(v) != SQLITE_INTEGER)
        return std::nullopt;
    return static_cast<std::int64_t>(sqlite3_value_int64(v));
}

PayeeNames::PayeeNames(Connection& conn)
{
    RowScan scan(conn, "SELECT id, payee_name FROM payees WHERE payee_name IS NOT NULL");
    while (scan.next())
        if (auto id = scan.integer(0))
            names_.emplace(*id, std::string(scan.text(1)));
}

std::optional<std::string_view> PayeeNames::of(std::optional<std::int64_t> payee_id) const
{
    if (!payee_id)
        return std::nullopt;
    auto it = names_.find(*payee_id);
    if (it == names_.end())
        return std::nullopt;
    return std::string_view(it->second);
}

}  // namespace bank_draft
