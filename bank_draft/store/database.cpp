/*
 * Runs SQL on an SQLite file and turns failed calls into exceptions carrying a translated message.
 * A Connection opens and configures the handle; its execute and query each build a Statement, bind
 * the values, step to the end and finalize on leaving. Statements borrow the connection's handle,
 * so they must be gone before it closes. Nothing here resets a statement, so binding comes before
 * the first step. A Transaction sends BEGIN and COMMIT through the same execute.
 */
#include "database.h"

#include "app_paths.h"
#include "errors.h"
#include "translations.h"

#include <sqlite3.h>

#include <utility>

namespace bank_draft {

std::string db_error_text(int rc, const std::string& detail)
{
    const char* key = nullptr;
    // The low byte is the primary code, so extended codes share its message:
    // SQLITE_CONSTRAINT_UNIQUE is 2067, and 2067 & 0xff gives 19, SQLITE_CONSTRAINT.
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            key = "err_db_locked";
            break;
        case SQLITE_READONLY:
            key = "err_db_readonly";
            break;
        case SQLITE_FULL:
            key = "err_db_full";
            break;
        case SQLITE_IOERR:
            key = "err_db_io";
            break;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            key = "err_db_corrupt";
            break;
        case SQLITE_CANTOPEN:
            key = "err_db_cannot_open";
            break;
        case SQLITE_CONSTRAINT:
            key = "err_db_constraint";
            break;
        default:
            key = "err_db_other";
            break;
    }
    // SQLite's own words stay after ours: they name the table or the column.
    return t(key) + "\n(" + detail + ")";
}

void throw_db_error(sqlite3* db, int rc)
{
    // The handle's message describes its latest failed call, so no other call on it may come
    // between the failure and this line.
    std::string msg = db_error_text(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    if ((rc & 0xff) == SQLITE_CONSTRAINT)
        throw IntegrityError(msg, rc);
    throw DbError(msg, rc);
}

Connection::Connection(const std::string& path) : path_(path)
{
    // Every connection lives on the GUI thread only, so SQLite's per-call
    // locking buys nothing; it costs a tenth of a 100,000-draft list reload.
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which must be closed. Its message is copied
        // first, because closing frees it.
        std::string detail = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(db_error_text(rc, detail + ": " + path), rc);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 5000);
    try {
        execute("PRAGMA foreign_keys = ON");
    } catch (...) {
        // The destructor does not run when the constructor throws, so the handle is closed here.
        sqlite3_close(db_);
        throw;
    }
}

Connection::~Connection() { sqlite3_close(db_); }

Statement Connection::prepare(std::string_view sql) { return Statement(db_, sql); }

int Connection::execute(std::string_view sql, const std::vector<Value>& params)
{
    Statement st(db_, sql);
    st.bind_all(params);
    // Rows are discarded, but stepping to the end is what completes the statement.
    while (st.step()) {
    }
    // SQLite counts only INSERT, UPDATE and DELETE; after another kind of statement this is still
    // the previous count.
    return sqlite3_changes(db_);
}

std::vector<Row> Connection::query(std::string_view sql, const std::vector<Value>& params)
{
    Statement st(db_, sql);
    st.bind_all(params);
    std::vector<Row> rows;
    while (st.step())
        rows.push_back(st.row());
    return rows;
}

std::int64_t Connection::last_insert_id() const { return sqlite3_last_insert_rowid(db_); }

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db)
{
    // Only the first statement in the text is compiled; the null last argument discards where the
    // rest begins.
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK)
        throw_db_error(db_, rc);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

// The source is left with a null statement, which its destructor finalizes harmlessly.
Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}

void Statement::bind(int index, const Value& value)
{
    int rc = std::visit(
        [&](const auto& v) -> int {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return sqlite3_bind_null(stmt_, index);
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return sqlite3_bind_int64(stmt_, index, v);
            else if constexpr (std::is_same_v<T, double>)
                return sqlite3_bind_double(stmt_, index, v);
            else
                return sqlite3_bind_text(stmt_, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        },
        value);
    if (rc != SQLITE_OK)
        throw_db_error(db_, rc);
}

void Statement::bind_all(const std::vector<Value>& params)
{
    for (std::size_t i = 0; i < params.size(); ++i)
        bind(static_cast<int>(i + 1), params[i]);
}

bool Statement::step()
{
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw_db_error(db_, rc);
}

int Statement::column_count() const { return sqlite3_column_count(stmt_); }

Value Statement::column(int index) const
{
    switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt_, index);
    case SQLITE_NULL:
        return std::monostate{};
    default: {
        // Blobs also arrive here and come back as strings. The text is fetched before its byte
        // count, since fetching may convert the value; the count keeps embedded zero bytes.
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
        return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
    }
    }
}

Row Statement::row() const
{
    Row r;
    int n = column_count();
    r.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        r.push_back(column(i));
    return r;
}

// A plain BEGIN takes no lock yet, so waiting for another process can happen at a later statement.
Transaction::Transaction(Connection& conn) : conn_(conn) { conn_.execute("BEGIN"); }

Transaction::~Transaction()
{
    // Calls SQLite directly and ignores the result, because execute could throw from a destructor.
    if (!done_)
        sqlite3_exec(conn_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    conn_.execute("COMMIT");
    // Set only once COMMIT has succeeded; if it throws, the destructor still rolls back.
    done_ = true;
}

}  // namespace bank_draft
