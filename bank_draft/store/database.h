#pragma once

#include "value.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace bank_draft {

using Row = std::vector<Value>;

class Statement;

// One connection for one operation: foreign keys on before anything else,
// a 5-second wait for a lock held by another process, closed on destruction.
// Values are always bound as parameters, never spliced into SQL.
class Connection {
public:
    explicit Connection(const std::string& path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Statement prepare(std::string_view sql);
    // Runs one statement with its parameters; returns the rows it changed.
    int execute(std::string_view sql, const std::vector<Value>& params = {});
    // Runs one query with its parameters; returns every row.
    std::vector<Row> query(std::string_view sql, const std::vector<Value>& params = {});
    std::int64_t last_insert_id() const;
    sqlite3* handle() const { return db_; }
    // The path the connection was opened with, as given.
    const std::string& path() const { return path_; }

private:
    sqlite3* db_ = nullptr;
    std::string path_;
};

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;

    // Parameters count from 1, columns from 0.
    void bind(int index, const Value& value);
    void bind_all(const std::vector<Value>& params);
    // Steps once; true when a row is available.
    bool step();
    int column_count() const;
    Value column(int index) const;
    Row row() const;
    sqlite3_stmt* handle() const { return stmt_; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN on construction; rolls back on destruction unless committed, so a
// failed multi-statement write leaves nothing half-written.
class Transaction {
public:
    explicit Transaction(Connection& conn);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& conn_;
    bool done_ = false;
};

// The message shown for SQLite result code `rc` in the interface language:
// the common failures in our words, any other code in general words, each
// followed by SQLite's `detail`.
std::string db_error_text(int rc, const std::string& detail);

// Throws DbError (IntegrityError for constraint failures) for a failed sqlite call.
[[noreturn]] void throw_db_error(sqlite3* db, int rc);

}  // namespace bank_draft
