#include "draft_list_query.h"

#include "app_paths.h"
#include "errors.h"
#include "store/amount_format.h"
#include "store/database.h"
#include "store/text_format.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace bank_draft {
namespace {

// The payees and drawers are read once each; the drafts then carry only
// their references. A join would look both up again for every draft, and
// test the names of a payee or drawer once per draft that names it: the two
// cost more than half of a 100,000-draft reload.
constexpr const char* kPayees = "SELECT id, payee_name FROM payees";
constexpr const char* kDrawers = "SELECT id, currency, bank_name, drawer_name FROM drawers";

constexpr std::string_view kDrafts =
    "SELECT d.id, d.amount, d.payee_id, d.drawer_id, d.serial, d.date, d.due_date, "
    "d.invoice_number, d.invoice_date, d.status FROM drafts d ";

// The seven tests, each on the one bound pattern. The payee's name and the
// drawer's bank and name are tested on their own rows; a draft matches when
// it names a payee or drawer that matched. One whose payee or drawer is gone
// names none, as a LEFT JOIN would give it null names.
constexpr std::string_view kSearchWhere =
    "WHERE d.payee_id IN (SELECT p.id FROM payees p WHERE p.payee_name LIKE ?1) "
    "OR d.serial LIKE ?1 "
    "OR d.drawer_id IN (SELECT dr.id FROM drawers dr WHERE dr.bank_name LIKE ?1 OR dr.drawer_name LIKE ?1) "
    "OR d.serial LIKE ?1 OR d.invoice_number LIKE ?1 OR d.due_date LIKE ?1 ";

constexpr std::string_view kOrder = "ORDER BY d.id DESC";

constexpr int kFirstOwnText = 4;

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

// A reference column: only an integer can equal a payee's or drawer's id.
std::optional<std::int64_t> value_ref_of(sqlite3_value* v)
{
    if (sqlite3_value_type(v) != SQLITE_INTEGER)
        return std::nullopt;
    return sqlite3_value_int64(v);
}

class ListStatement {
public:
    ListStatement(sqlite3* db, std::string_view sql) : db_(db)
    {
        if (int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &st_, nullptr); rc != SQLITE_OK)
            throw_db_error(db, rc);
    }
    ~ListStatement() { sqlite3_finalize(st_); }
    ListStatement(const ListStatement&) = delete;
    ListStatement& operator=(const ListStatement&) = delete;

    void bind(int index, const std::string& text)
    {
        if (int rc = sqlite3_bind_text(st_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            rc != SQLITE_OK)
            throw_db_error(db_, rc);
    }
    bool step()
    {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw_db_error(db_, rc);
        return false;
    }
    sqlite3_value* value(int col) const { return sqlite3_column_value(st_, col); }
    int columns() const { return sqlite3_column_count(st_); }

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

// The three reads see one state of the file: a draft saved in between by
// another program cannot name a payee the first read did not see.
class ReadTransaction {
public:
    explicit ReadTransaction(sqlite3* db) : db_(db)
    {
        if (int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr); rc != SQLITE_OK)
            throw_db_error(db, rc);
    }
    // Nothing was written: ending it cannot lose anything.
    ~ReadTransaction() { sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    sqlite3* db_;
};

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

DraftListRows run_list_query(sqlite3* db, std::string_view search)
{
    const std::string text = trimmed(search);
    std::string sql(kDrafts);
    if (!text.empty())
        sql += kSearchWhere;
    sql += kOrder;

    DraftListRows rows;
    std::string scratch;
    std::string scratch2;
    std::string scratch3;
    ReadTransaction snapshot(db);
    {
        ListStatement st(db, kPayees);
        while (st.step())
            if (auto id = value_ref_of(st.value(0)))
                rows.add_payee(*id, value_text_of(st.value(1), scratch));
    }
    {
        ListStatement st(db, kDrawers);
        while (st.step())
            if (auto id = value_ref_of(st.value(0)))
                rows.add_drawer(*id, value_text_of(st.value(1), scratch), value_text_of(st.value(2), scratch2),
                                value_text_of(st.value(3), scratch3));
    }
    ListStatement st(db, sql);
    if (!text.empty())
        st.bind(1, "%" + text + "%");
    const int columns = st.columns();
    while (st.step()) {
        // d.id is the INTEGER PRIMARY KEY: never null, always an integer.
        rows.begin_row(sqlite3_value_int64(st.value(0)), value_amount_of(st.value(1)), value_ref_of(st.value(2)),
                       value_ref_of(st.value(3)));
        for (int c = kFirstOwnText; c < columns; ++c)
            rows.add_text(value_text_of(st.value(c), scratch));
    }
    return rows;
}

}  // namespace

std::string DraftListRows::span_text(Span s) const { return std::string(buffer_.get() + s.start, s.end - s.start); }

std::string DraftListRows::text(std::size_t row, DraftListCell cell) const
{
    const Row& r = rows_[row];
    auto own = [&](std::size_t i) { return span_text({r.start[i], r.start[i + 1]}); };
    const Drawer* drawer = r.drawer == kNone ? nullptr : &drawers_[r.drawer];
    switch (cell) {
        case kSerial:
            return own(0);
        case kDate:
            return own(1);
        case kDueDate:
            return own(2);
        case kPayee:
            return r.payee == kNone ? std::string() : span_text(payees_[r.payee]);
        case kAmount:
            return amount_cell_text(r.amount);
        case kCurrency:
            return drawer ? span_text(drawer->currency) : std::string();
        case kBank:
            return drawer ? span_text(drawer->bank) : std::string();
        case kDrawer:
            return drawer ? span_text(drawer->name) : std::string();
        case kInvoiceNumber:
            return own(3);
        case kInvoiceDate:
            return own(4);
        case kStatus:
            return own(5);
        default:
            return {};
    }
}

std::optional<std::size_t> DraftListRows::find(std::int64_t id) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id)
            return i;
    return std::nullopt;
}

DraftListRows::Span DraftListRows::store(std::string_view text)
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
    const Span s{static_cast<std::uint32_t>(used_), static_cast<std::uint32_t>(used_ + text.size())};
    if (!text.empty())
        std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
    return s;
}

void DraftListRows::add_payee(std::int64_t id, std::string_view name)
{
    payee_index_[id] = static_cast<std::uint32_t>(payees_.size());
    payees_.push_back(store(name));
}

void DraftListRows::add_drawer(std::int64_t id, std::string_view currency, std::string_view bank, std::string_view name)
{
    drawer_index_[id] = static_cast<std::uint32_t>(drawers_.size());
    Drawer d;
    d.currency = store(currency);
    d.bank = store(bank);
    d.name = store(name);
    drawers_.push_back(d);
}

void DraftListRows::begin_row(std::int64_t id, double amount, std::optional<std::int64_t> payee_id,
                              std::optional<std::int64_t> drawer_id)
{
    Row& r = rows_.emplace_back();
    r.id = id;
    r.amount = amount;
    if (payee_id)
        if (auto it = payee_index_.find(*payee_id); it != payee_index_.end())
            r.payee = it->second;
    if (drawer_id)
        if (auto it = drawer_index_.find(*drawer_id); it != drawer_index_.end())
            r.drawer = it->second;
    r.start.fill(static_cast<std::uint32_t>(used_));
    filled_ = 0;
}

void DraftListRows::add_text(std::string_view text)
{
    Row& r = rows_.back();
    const Span s = store(text);
    r.start[filled_] = s.start;
    r.start[++filled_] = s.end;
}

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
