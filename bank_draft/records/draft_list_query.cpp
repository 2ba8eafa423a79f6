#include "draft_list_query.h"

#include "errors.h"
#include "status_text.h"
#include "store/amount_format.h"
#include "store/database.h"
#include "store/row_scan.h"
#include "store/sheet_history.h"
#include "store/text_format.h"
#include "translations.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>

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

// The same tests on a server, whose LIKE minds case: each text is read with
// its ASCII capitals lowered, the pattern too, as the file's LIKE ignores
// the case of ASCII letters only; and no character escapes.
constexpr std::string_view kServerSearchWhere =
    "WHERE d.payee_id IN (SELECT p.id FROM payees p WHERE translate(p.payee_name, ?2, ?3) LIKE ?1 ESCAPE '') "
    "OR translate(d.serial, ?2, ?3) LIKE ?1 ESCAPE '' "
    "OR d.drawer_id IN (SELECT dr.id FROM drawers dr WHERE translate(dr.bank_name, ?2, ?3) LIKE ?1 ESCAPE '' "
    "OR translate(dr.drawer_name, ?2, ?3) LIKE ?1 ESCAPE '') "
    "OR translate(d.serial, ?2, ?3) LIKE ?1 ESCAPE '' OR translate(d.invoice_number, ?2, ?3) LIKE ?1 ESCAPE '' "
    "OR translate(d.due_date, ?2, ?3) LIKE ?1 ESCAPE '' ";

constexpr std::string_view kOrder = "ORDER BY d.id DESC";

// The drafts with a good sheet, read once rather than looked up per draft.
constexpr const char* kGoodPrints = "SELECT DISTINCT draft_id FROM print_history WHERE state = ?";

// Columns of kDrafts: id, amount, payee, drawer, then the draft's own texts.
constexpr int kFirstOwnText = 4;
constexpr int scan_columns = 10;

struct ListRead {
    std::string sql;
    std::vector<Value> params;
};

// The payees and drawers, the drafts with a good sheet, then the drafts
// (columns of kDrafts), all from one state of the file: a draft saved in
// between by another program cannot name a payee the first read did not see.
DraftListRows read_list(Connection& conn, const ListRead& payees, const ListRead& drawers, const ListRead& good_prints,
                        const ListRead& drafts)
{
    DraftListRows rows;
    // Nothing is written, so the transaction is simply rolled back at the end.
    // A server's statements share one snapshot only when asked.
    Transaction snapshot(conn);
    if (conn.is_server())
        conn.execute("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
    {
        RowScan scan(conn, payees.sql, payees.params);
        while (scan.next())
            if (auto id = scan.integer(0))
                rows.add_payee(*id, scan.text(1));
    }
    {
        RowScan scan(conn, drawers.sql, drawers.params);
        while (scan.next())
            if (auto id = scan.integer(0))
                rows.add_drawer(*id, scan.text(1), scan.text(2), scan.text(3));
    }
    std::unordered_set<std::int64_t> good;
    {
        RowScan scan(conn, good_prints.sql, good_prints.params);
        while (scan.next())
            if (auto id = scan.integer(0))
                good.insert(*id);
    }
    RowScan scan(conn, drafts.sql, drafts.params);
    while (scan.next()) {
        // d.id is the INTEGER PRIMARY KEY: never null, always an integer.
        const std::int64_t id = scan.integer(0).value_or(0);
        rows.begin_row(id, scan.amount(1), scan.integer(2), scan.integer(3));
        for (int c = kFirstOwnText; c < scan_columns; ++c)
            rows.add_text(scan.text(c));
        if (good.count(id))
            rows.mark_good_print();
    }
    return rows;
}

DraftListRows run_list_query(Connection& conn, std::string_view search)
{
    const std::string text = trimmed(search);
    std::string sql(kDrafts);
    std::vector<Value> params;
    if (!text.empty() && conn.is_server()) {
        std::string pattern = "%" + text + "%";
        for (char& c : pattern)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        sql += kServerSearchWhere;
        params = {pattern, std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string("abcdefghijklmnopqrstuvwxyz")};
    } else if (!text.empty()) {
        sql += kSearchWhere;
        params.emplace_back("%" + text + "%");
    }
    sql += kOrder;
    return read_list(conn, {kPayees, {}}, {kDrawers, {}},
                     {kGoodPrints, {std::string(sheet_state_code(SheetState::good))}}, {sql, params});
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
            return amount_cell_text(r.amount, language());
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
            return std::string(status_in_language(own(5)));
        case kGoodPrint:
            return r.good_print ? t("history_list_good") : std::string();
        default:
            return {};
    }
}

std::optional<std::size_t> DraftListRows::find(std::int64_t id) const
{
    if (newest_first_) {
        const auto at = std::lower_bound(rows_.begin(), rows_.end(), id,
                                         [](const Row& r, std::int64_t wanted) { return r.id > wanted; });
        if (at != rows_.end() && at->id == id)
            return static_cast<std::size_t>(at - rows_.begin());
        return std::nullopt;
    }
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id)
            return i;
    return std::nullopt;
}

DraftListRows::Span DraftListRows::store(std::string_view text)
{
    if (used_ + text.size() > capacity_) {
        if (used_ + text.size() > std::numeric_limits<std::uint32_t>::max())
            throw Error(t("err_list_too_large"));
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
    if (!rows_.empty() && rows_.back().id <= id)
        newest_first_ = false;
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

DraftListRows load_draft_list(const std::string& db_path, std::string_view search)
{
    Connection conn(db_path);
    return run_list_query(conn, search);
}

DraftListRows draft_list_window(Connection& conn, std::span<const std::int64_t> ids)
{
    if (ids.empty())
        return {};
    // The ids go in as one bound JSON array: one statement for any window.
    std::string list = "[";
    for (std::int64_t id : ids) {
        list += std::to_string(id);
        list += ',';
    }
    list.back() = ']';
    std::string_view wanted_ids = "(SELECT value FROM json_each(?1))";
    if (conn.is_server()) {
        list.front() = '{';
        list.back() = '}';
        wanted_ids = "(SELECT unnest(?1::bigint[]))";
    }
    const std::string_view kWanted = wanted_ids;
    const std::string in_window = std::string(" IN ") + std::string(kWanted);
    const std::vector<Value> wanted{list};
    return read_list(
        conn,
        {"SELECT id, payee_name FROM payees WHERE id IN (SELECT d.payee_id FROM drafts d WHERE d.id" + in_window + ")",
         wanted},
        {"SELECT id, currency, bank_name, drawer_name FROM drawers WHERE id IN "
         "(SELECT d.drawer_id FROM drafts d WHERE d.id" +
             in_window + ")",
         wanted},
        {"SELECT DISTINCT draft_id FROM print_history WHERE draft_id" + in_window + " AND state = ?2",
         {list, std::string(sheet_state_code(SheetState::good))}},
        {std::string(kDrafts) + "WHERE d.id" + in_window + " ORDER BY d.id DESC", wanted});
}

}  // namespace bank_draft
