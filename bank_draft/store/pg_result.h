#pragma once

#include "store/database.h"
#include "store/value.h"

#include <string>
#include <string_view>
#include <vector>

struct pg_result;
typedef struct pg_result PGresult;

namespace bank_draft {

// The rows of one statement run on a PostgreSQL server, freed with the holder.
// The server sends every value as text; value() gives it back as the
// program's Value by the column's type, as SQLite would have stored it:
// integers and booleans (0 or 1) as integers, floating-point numbers as reals,
// a NUMERIC as an integer when it has no fraction (the sum of integers is
// one) and as a real otherwise, NULL as no value, and everything else (text,
// dates, times) as text.
class PgResult {
public:
    explicit PgResult(PGresult* result) noexcept : result_(result) {}
    ~PgResult();
    PgResult(PgResult&& other) noexcept;
    PgResult& operator=(PgResult&& other) noexcept;
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    int rows() const;
    int columns() const;
    std::string column_name(int column) const;
    // Rows and columns count from 0.
    Value value(int row, int column) const;
    bool is_null(int row, int column) const;
    // The value as the server wrote it; valid while the result lives.
    std::string_view text(int row, int column) const;
    // True for a column of the server's number types.
    bool is_number(int column) const;
    Row row(int index) const;
    std::vector<Row> all_rows() const;
    // The rows an INSERT, UPDATE or DELETE changed (a SELECT: the rows it
    // gave); 0 for other statements.
    int changed() const;
    PGresult* handle() const { return result_; }

private:
    PGresult* result_;
};

}  // namespace bank_draft
