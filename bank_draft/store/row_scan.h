#pragma once

#include "store/database.h"
#include "store/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3_value;

namespace bank_draft {

// Steps through a read-only query and reads each row's columns in place,
// without copying texts. The draft list and the reports read every draft on
// each refresh: building a Value per cell would cost more than the query.
class RowScan {
public:
    RowScan(Connection& conn, std::string_view sql, const std::vector<Value>& params = {});

    // Moves to the next row; false after the last one. Throws DbError.
    bool next();
    bool is_null(int col) const;
    bool is_text(int col) const;
    // The column as SQLite holds it, to bind into another statement as it
    // is; none on a server.
    sqlite3_value* raw_value(int col) const;
    // The value as text; valid until the next call for the same column or row.
    std::string_view text(int col);
    std::optional<std::string_view> opt_text(int col);
    // The value as a number: 0 for no value or a text that is not a number.
    double number(int col) const;
    std::optional<std::int64_t> integer(int col) const;
    // An amount column: its number, 0 for no value, and NaN for anything that
    // is not a finite number (a text, a blob, an infinity), which no sum may
    // take in.
    double amount(int col) const;

private:
    bool server_null(int col) const;
    Value server_value(int col) const;

    Statement stmt_;
    std::vector<std::string> scratch_;  // texts of numbers, per column
};

// Payee id -> name, read once per report.
class PayeeNames {
public:
    explicit PayeeNames(Connection& conn);
    // None for a draft without a payee or whose payee is gone.
    std::optional<std::string_view> of(std::optional<std::int64_t> payee_id) const;

private:
    std::unordered_map<std::int64_t, std::string> names_;
};

}  // namespace bank_draft
