#include "row_scan.h"

#include "store/database.h"

#include <sqlite3.h>

namespace bank_draft {

RowScan::RowScan(Connection& conn, std::string_view sql, const std::vector<Value>& params)
    : stmt_(conn.prepare(sql))
{
    stmt_.bind_all(params);
    scratch_.resize(static_cast<std::size_t>(stmt_.column_count()));
}

bool RowScan::next() { return stmt_.step(); }

bool RowScan::is_null(int col) const { return sqlite3_column_type(stmt_.handle(), col) == SQLITE_NULL; }

bool RowScan::is_text(int col) const { return sqlite3_column_type(stmt_.handle(), col) == SQLITE_TEXT; }

sqlite3_value* RowScan::raw_value(int col) const { return sqlite3_column_value(stmt_.handle(), col); }

std::string_view RowScan::text(int col)
{
    switch (sqlite3_column_type(stmt_.handle(), col)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: {
            // Numbers read as the text the rest of the program gives them.
            auto& s = scratch_[static_cast<std::size_t>(col)];
            s = value_text(sqlite3_column_type(stmt_.handle(), col) == SQLITE_INTEGER
                               ? Value{static_cast<std::int64_t>(sqlite3_column_int64(stmt_.handle(), col))}
                               : Value{sqlite3_column_double(stmt_.handle(), col)});
            return s;
        }
        default: {
            // The blob accessor hands out the text's bytes without making a
            // terminated copy of it.
            const void* p = sqlite3_column_blob(stmt_.handle(), col);
            const int n = sqlite3_column_bytes(stmt_.handle(), col);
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
    switch (sqlite3_column_type(stmt_.handle(), col)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return sqlite3_column_double(stmt_.handle(), col);
        case SQLITE_NULL:
            return 0.0;
        default: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.handle(), col));
            return value_number(Value{std::string(p ? p : "")});
        }
    }
}

std::optional<std::int64_t> RowScan::integer(int col) const
{
    if (sqlite3_column_type(stmt_.handle(), col) != SQLITE_INTEGER)
        return std::nullopt;
    return static_cast<std::int64_t>(sqlite3_column_int64(stmt_.handle(), col));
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
