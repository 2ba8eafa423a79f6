/*
 * Runs SQL against either a SQLite file or a PostgreSQL server. A Connection chooses by its
 * location when it is built and fills either db_ or pg_; the other stays null, and later calls
 * branch on that. Statements are written with ? marks, which SQLite takes as they are and
 * pg_parameters rewrites for the server. A Statement is prepared, bound, stepped and then read by
 * column; for a file, execute and query run that cycle to its end. Statements and Transactions
 * refer to the connection they were made on, so they must end before it does.
 */
#include "database.h"

#include "app_paths.h"
#include "errors.h"
#include "pg_connection.h"
#include "pg_result.h"
#include "register_url.h"
#include "translations.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <utility>

namespace bank_draft {

std::string db_error_text(int rc, const std::string& detail)
{
    const char* key = nullptr;
    // The low byte of an extended result code is its primary code, so the variants share a case:
    // SQLITE_CONSTRAINT_UNIQUE, 2067, masks to 19, SQLITE_CONSTRAINT.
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
    // sqlite3_errmsg describes the connection's latest call, so its words are copied before
    // anything else uses the connection. Without a connection only the general text for the code
    // can be had.
    std::string msg = db_error_text(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    if ((rc & 0xff) == SQLITE_CONSTRAINT)
        throw IntegrityError(msg, rc);
    throw DbError(msg, rc);
}

bool is_server_register(std::string_view location) { return is_register_url(location); }

// Goes through the text once and rewrites only the ? marks that are code; quoted text,
// dollar-quoted bodies and -- comments are copied whole. Each branch leaves i on the last
// character it consumed, because the loop's ++i then steps past it. A quote left open runs to the
// end of the text.
std::string pg_parameters(std::string_view sql)
{
    std::string out;
    out.reserve(sql.size() + 16);
    int next = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            // A quoted text or name runs to its closing quote; a doubled
            // quote inside is the quote itself and reopens at once.
            const std::size_t end = sql.find(c, i + 1);
            const std::size_t stop = end == std::string_view::npos ? sql.size() : end + 1;
            out.append(sql.substr(i, stop - i));
            i = stop - 1;
        } else if (c == '$' && (i == 0 || !(std::isalnum(static_cast<unsigned char>(sql[i - 1])) || sql[i - 1] == '_'))) {
            // A dollar-quoted body ($$ ... $$, $tag$ ... $tag$) is text to
            // the statement, question marks and all.
            std::size_t j = i + 1;
            while (j < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_'))
                ++j;
            // A tag cannot begin with a digit, so the dollar of $1$ opens no body and is copied
            // alone.
            if (j < sql.size() && sql[j] == '$' && (j == i + 1 || !std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
                const std::string_view tag = sql.substr(i, j - i + 1);
                const std::size_t end = sql.find(tag, j + 1);
                const std::size_t stop = end == std::string_view::npos ? sql.size() : end + tag.size();
                out.append(sql.substr(i, stop - i));
                i = stop - 1;
            } else {
                out += c;
            }
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            const std::size_t end = sql.find('\n', i);
            const std::size_t stop = end == std::string_view::npos ? sql.size() : end;
            out.append(sql.substr(i, stop - i));
            i = stop - 1;
        } else if (c == '?') {
            std::size_t j = i + 1;
            while (j < sql.size() && sql[j] >= '0' && sql[j] <= '9')
                ++j;
            if (j > i + 1) {
                const std::string_view digits = sql.substr(i + 1, j - i - 1);
                // A bare ? takes the number after the highest one so far, the rule SQLite itself
                // follows: "?2, ?, ?1, ?" becomes "$2, $3, $1, $4".
                next = std::max(next, std::stoi(std::string(digits)));
                out += '$';
                out.append(digits);
            } else {
                out += '$';
                out += std::to_string(++next);
            }
            i = j - 1;
        } else {
            out += c;
        }
    }
    return out;
}

Connection::Connection(const std::string& path) : path_(path)
{
    if (is_server_register(path)) {
        pg_ = lease_pg_connection(path);
        return;
    }
    // Every connection lives on the GUI thread only, so SQLite's per-call
    // locking buys nothing; it costs a tenth of a 100,000-draft list reload.
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    // A failed open can still hand back a connection that holds the reason and has to be closed,
    // so the detail is copied before sqlite3_close.
    if (rc != SQLITE_OK) {
        std::string detail = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(db_error_text(rc, detail + ": " + path), rc);
    }
    // From here on SQLite returns extended codes, which is why code that compares rc with a
    // primary code masks it first.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 5000);
    try {
        execute("PRAGMA foreign_keys = ON");
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so the connection is
        // closed here. The statement inside execute is already finalized by then.
        sqlite3_close(db_);
        throw;
    }
}

// sqlite3_close refuses while a statement is still unfinalized, so every Statement has to be gone
// first. On a server db_ is null, which SQLite accepts as nothing to do.
Connection::~Connection() { sqlite3_close(db_); }

Statement Connection::prepare(std::string_view sql) { return pg_ ? Statement(*pg_, sql) : Statement(db_, sql); }

int Connection::execute(std::string_view sql, const std::vector<Value>& params)
{
    if (pg_)
        return pg_->execute(pg_parameters(sql), params);
    Statement st(db_, sql);
    st.bind_all(params);
    while (st.step()) {
    }
    // This counts the connection's latest INSERT, UPDATE or DELETE, so the number has a meaning
    // only after one of those.
    return sqlite3_changes(db_);
}

std::vector<Row> Connection::query(std::string_view sql, const std::vector<Value>& params)
{
    if (pg_)
        return pg_->query(pg_parameters(sql), params);
    Statement st(db_, sql);
    st.bind_all(params);
    std::vector<Row> rows;
    while (st.step())
        rows.push_back(st.row());
    return rows;
}

std::int64_t Connection::last_insert_id()
{
    if (pg_) {
        // The session's last value drawn from a sequence: the identity of the
        // row this connection inserted last.
        auto rows = pg_->query("SELECT lastval()");
        return std::get<std::int64_t>(rows.at(0).at(0));
    }
    return sqlite3_last_insert_rowid(db_);
}

Statement::Statement(PgConnection& server, std::string_view sql) : pg_(&server), pg_sql_(pg_parameters(sql)) {}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db)
{
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK)
        throw_db_error(db_, rc);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

// Emptying other.stmt_ leaves a single owner, so the statement is finalized once; finalizing null
// does nothing. db_ and pg_ are borrowed and simply copied.
Statement::Statement(Statement&& other) noexcept
    : db_(other.db_),
      stmt_(std::exchange(other.stmt_, nullptr)),
      pg_(other.pg_),
      pg_sql_(std::move(other.pg_sql_)),
      pg_params_(std::move(other.pg_params_)),
      pg_result_(std::move(other.pg_result_)),
      pg_row_(other.pg_row_)
{
}

void Statement::bind(int index, const Value& value)
{
    if (pg_) {
        // Parameters may come in any order: binding number 3 first grows the list to three places
        // and fills position 2. A value bound after the first step counts only once reset has
        // dropped the result.
        if (pg_params_.size() < static_cast<std::size_t>(index))
            pg_params_.resize(static_cast<std::size_t>(index));
        pg_params_[static_cast<std::size_t>(index - 1)] = value;
        return;
    }
    // SQLITE_TRANSIENT makes SQLite copy a text during the call, so the value need not outlive it.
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

void Statement::reset()
{
    if (pg_) {
        pg_result_.reset();
        // One before the first row, since step advances before it compares.
        pg_row_ = -1;
        return;
    }
    // The code returned here repeats the failure of the last step, which step has already thrown,
    // so it is ignored.
    sqlite3_reset(stmt_);
}

bool Statement::step()
{
    if (pg_) {
        // The first step fetches the whole result and later ones only move through it: with two
        // rows, pg_row_ goes 0, 1, 2 and the third call returns false.
        if (!pg_result_)
            pg_result_ = std::make_unique<PgResult>(pg_->exec(pg_sql_, pg_params_));
        return ++pg_row_ < pg_result_->rows();
    }
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw_db_error(db_, rc);
}

int Statement::column_count() const
{
    if (pg_)
        return pg_result_ ? pg_result_->columns() : 0;
    return sqlite3_column_count(stmt_);
}

Value Statement::column(int index) const
{
    // Needs a step that returned true; before the first one there is no result to read.
    if (pg_)
        return pg_result_->value(pg_row_, index);
    switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt_, index);
    case SQLITE_NULL:
        return std::monostate{};
    default: {
        // The text is asked for before its length, because that call may convert the value and
        // change its size. Passing the length keeps zero bytes inside the text; a blob also comes
        // back this way.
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

Transaction::Transaction(Connection& conn) : conn_(conn)
{
    // SQLite does not nest BEGIN, so a second Transaction on the same file connection throws while
    // the first is open.
    if (PgConnection* server = conn_.server())
        server_ = std::make_unique<PgTransaction>(*server);
    else
        conn_.execute("BEGIN");
}

Transaction::~Transaction()
{
    // A server's transaction rolls itself back with server_.
    if (!done_ && conn_.handle())
        sqlite3_exec(conn_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    if (server_) {
        // The destructor's ROLLBACK is for files only, as handle() is null on a server.
        done_ = true;
        server_->commit();
        return;
    }
    conn_.execute("COMMIT");  // a failed COMMIT leaves the rollback to the destructor
    done_ = true;
}

}  // namespace bank_draft
