#include "draft_list_query.h"

#include "app_paths.h"
#include "errors.h"
#include "store/amount_format.h"
#include "store/database.h"
#include "store/text_format.h"

#include <sqlite3.h>

#include <cstring>
#include <algorithm>
#include <limits>

namespace bank_draft {
namespace {

constexpr std::string_view kListSelect =
    "SELECT d.id, d.amount, d.serial, d.date, d.due_date, p.payee_name, dr.currency, "
    "dr.bank_name, dr.drawer_name, d.invoice_number, d.invoice_date, d.status "
    "FROM drafts d "
    "LEFT JOIN payees p ON d.payee_id = p.id "
    "LEFT JOIN drawers dr ON d.drawer_id = dr.id ";

constexpr std::string_view kSearchWhere =
    "WHERE p.payee_name LIKE ? OR d.serial LIKE ? OR dr.bank_name LIKE ? "
    "OR dr.drawer_name LIKE ? OR d.serial LIKE ? OR d.invoice_number LIKE ? "
    "OR d.due_date LIKE ? ";

constexpr std::string_view kOrder = "ORDER BY d.id DESC";

constexpr int kSearchTests = 7;
constexpr int kFirstTextColumn = 2;

// A column read the way value_text and value_number read a Value, without
// building one. The list reads a million cells per 100,000 drafts: each is
// fetched once with sqlite3_column_value, whose value functions take no
// lock, rather than with three sqlite3_column_* calls that each lock the
// connection. The connection is this function's own, on this thread only.
std::string_view value_text_of(sqlite3_value* v, std::string& scratch)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        scratch = value_text(Value{static_cast<std::int64_t>(sqlite3_value_int64(v))});
        return scratch;
    case SQLITE_FLOAT:
        scratch = value_text(Value{sqlite3_value_double(v)});
        return scratch;
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return {p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(v))};
    }
    }
}

// A null or a text that is not a number reads as 0.
double value_amount_of(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    case SQLITE_NULL:
        return 0;
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return value_number(std::string(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(v))));
    }
    }
}

struct StatementGuard {
    sqlite3_stmt* st = nullptr;
    ~StatementGuard() { sqlite3_finalize(st); }
};

// The list's own connection to DB_PATH, with the same rules as Connection
// (foreign keys on, a 5-second wait for a lock) but without SQLite's lock
// around every call, a sixth of a 100,000-row reload. It never leaves the
// thread that opened it. The file is not created when it has gone.
class ListConnection {
public:
    ListConnection()
    {
        int rc = sqlite3_open_v2(DB_PATH.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            throw DbError(msg + ": " + DB_PATH, rc);
        }
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, 5000);
        if (rc = sqlite3_exec(db_, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr); rc != SQLITE_OK) {
            std::string msg = sqlite3_errmsg(db_);
            sqlite3_close(db_);
            throw DbError(msg, rc);
        }
    }
    ~ListConnection() { sqlite3_close(db_); }
    ListConnection(const ListConnection&) = delete;
    ListConnection& operator=(const ListConnection&) = delete;
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace

std::string DraftListRows::text(std::size_t row, DraftListCell cell) const
{
    const Row& r = rows_[row];
    if (cell == kAmount)
        return amount_cell_text(r.amount);
    const std::size_t i = cell < kAmount ? cell : cell - 1;
    return std::string(buffer_.get() + r.start[i], r.start[i + 1] - r.start[i]);
}

std::optional<std::size_t> DraftListRows::find(std::int64_t id) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id)
            return i;
    return std::nullopt;
}

void DraftListRows::begin_row(std::int64_t id, double amount)
{
    Row& r = rows_.emplace_back();
    r.id = id;
    r.amount = amount;
    filled_ = 0;
}

void DraftListRows::add_text(std::string_view text)
{
    if (used_ + text.size() > capacity_) {
        if (used_ + text.size() > std::numeric_limits<std::uint32_t>::max())
            throw Error("The draft list is too large to show.");
        const std::size_t grown = std::max<std::size_t>({capacity_ * 2, used_ + text.size(), 1 << 16});
        auto bigger = std::make_unique_for_overwrite<char[]>(grown);
        if (used_)
            std::memcpy(bigger.get(), buffer_.get(), used_);
        buffer_ = std::move(bigger);
        capacity_ = grown;
    }
    Row& r = rows_.back();
    r.start[filled_++] = static_cast<std::uint32_t>(used_);
    if (!text.empty())
        std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
    r.start[kTexts] = static_cast<std::uint32_t>(used_);
}

namespace {

DraftListRows run_list_query(sqlite3* db, std::string_view search)
{
    const std::string text = trimmed(search);
    std::string sql(kListSelect);
    if (!text.empty())
        sql += kSearchWhere;
    sql += kOrder;

    StatementGuard g;
    if (int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &g.st, nullptr); rc != SQLITE_OK)
        throw_db_error(db, rc);
    if (!text.empty()) {
        const std::string pattern = "%" + text + "%";
        for (int i = 1; i <= kSearchTests; ++i)
            if (int rc = sqlite3_bind_text(g.st, i, pattern.data(), static_cast<int>(pattern.size()), SQLITE_TRANSIENT);
                rc != SQLITE_OK)
                throw_db_error(db, rc);
    }

    DraftListRows rows;
    std::string scratch;
    const int columns = sqlite3_column_count(g.st);
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(g.st)) == SQLITE_ROW) {
        // d.id is the INTEGER PRIMARY KEY: never null, always an integer.
        rows.begin_row(sqlite3_column_int64(g.st, 0), value_amount_of(sqlite3_column_value(g.st, 1)));
        for (int c = kFirstTextColumn; c < columns; ++c)
            rows.add_text(value_text_of(sqlite3_column_value(g.st, c), scratch));
    }
    if (rc != SQLITE_DONE)
        throw_db_error(db, rc);
    return rows;
}

}  // namespace

DraftListRows query_draft_list(Connection& conn, std::string_view search)
{
    return run_list_query(conn.handle(), search);
}

DraftListRows load_draft_list(std::string_view search)
{
    ListConnection conn;
    return run_list_query(conn.handle(), search);
}

}  // namespace bank_draft
