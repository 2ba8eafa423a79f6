#pragma once

#include "pg_pool.h"
#include "value.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace bank_draft {

using Row = std::vector<Value>;

class Statement;
class PgConnection;
class PgTransaction;
class PgResult;

// The two SQL dialects a register is kept in.
enum class Dialect { sqlite, postgres };

// True when `location` names a register on a PostgreSQL server (a
// postgresql:// or postgres:// connection URI) rather than a file.
bool is_server_register(std::string_view location);

// One connection for one operation, to the register at `location`: a SQLite
// file, or a PostgreSQL server when is_server_register(location). Statements
// are written once for both where the dialects agree, with ? for each
// parameter. A file: foreign keys on before anything else, a 5-second wait
// for a lock held by another process, closed on destruction. A server: a
// connection taken from those earlier operations gave back. Values are
// always bound as parameters, never spliced into SQL.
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
    // The id the last INSERT into a table with an id column gave its row.
    std::int64_t last_insert_id();
    Dialect dialect() const { return pg_ ? Dialect::postgres : Dialect::sqlite; }
    bool is_server() const { return pg_ != nullptr; }
    // The file's SQLite connection; none on a server.
    sqlite3* handle() const { return db_; }
    // The server connection; none for a file.
    PgConnection* server() const { return pg_.get(); }
    // The path or connection string the connection was opened with, as given.
    const std::string& path() const { return path_; }

private:
    sqlite3* db_ = nullptr;
    std::unique_ptr<PgConnection, PgPoolReturn> pg_;
    std::string path_;
};

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    // On a server the statement runs at its first step; its rows are then
    // read from the result.
    Statement(PgConnection& server, std::string_view sql);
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
    // On a server: known once the statement ran (0 before its first step).
    int column_count() const;
    Value column(int index) const;
    Row row() const;
    // Ready to run again with the bindings it has.
    void reset();
    // The SQLite statement; none on a server.
    sqlite3_stmt* handle() const { return stmt_; }
    // On a server: the result being read and the row at hand.
    const PgResult* server_result() const { return pg_result_.get(); }
    int server_row() const { return pg_row_; }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    PgConnection* pg_ = nullptr;
    std::string pg_sql_;
    std::vector<Value> pg_params_;
    std::unique_ptr<PgResult> pg_result_;
    int pg_row_ = -1;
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
    std::unique_ptr<PgTransaction> server_;  // on a server: the server's own
    bool done_ = false;
};

// `sql` with each ? parameter outside quotes and comments written as the
// server's $n (?NNN as $NNN).
std::string pg_parameters(std::string_view sql);

// The message shown for SQLite result code `rc` in the interface language:
// the common failures in our words, any other code in general words, each
// followed by SQLite's `detail`.
std::string db_error_text(int rc, const std::string& detail);

// Throws DbError (IntegrityError for constraint failures) for a failed sqlite call.
[[noreturn]] void throw_db_error(sqlite3* db, int rc);

}  // namespace bank_draft
