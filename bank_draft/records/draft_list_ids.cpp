// The order of the draft list, computed by the database: the ids of the
// drafts a request lists, newest first or by a heading, with or without a
// search.
#include "draft_list_query.h"

#include "errors.h"
#include "query_cancel.h"
#include "records/list_sort_keys.h"
#include "store/cancel_scope.h"
#include "store/database.h"
#include "store/row_scan.h"
#include "store/search_index.h"
#include "store/sheet_history.h"
#include "store/text_format.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

namespace bank_draft {

namespace {

// What list column `column` (0 is the id) orders by, and the join its key
// needs; none for a column the list does not have, which keeps the
// register's order as every tie does.
struct ColumnKey {
    const char* join;
    const char* key;
};

constexpr const char* kJoinPayee = " LEFT JOIN payees p ON p.id = d.payee_id";
constexpr const char* kJoinDrawer = " LEFT JOIN drawers w ON w.id = d.drawer_id";

std::optional<ColumnKey> column_key(int column)
{
    if (column <= 0 || column > static_cast<int>(kDraftListCells))
        return std::nullopt;
    switch (static_cast<DraftListCell>(column - 1)) {
        case kSerial:
            return ColumnKey{"", "list_text_key(d.serial)"};
        case kDate:
            return ColumnKey{"", "list_date_key(d.date)"};
        case kDueDate:
            return ColumnKey{"", "list_date_key(d.due_date)"};
        case kPayee:
            return ColumnKey{kJoinPayee, "list_text_key(p.payee_name)"};
        case kAmount:
            return ColumnKey{"", "list_amount_key(d.amount)"};
        case kCurrency:
            return ColumnKey{kJoinDrawer, "list_text_key(w.currency)"};
        case kBank:
            return ColumnKey{kJoinDrawer, "list_text_key(w.bank_name)"};
        case kDrawer:
            return ColumnKey{kJoinDrawer, "list_text_key(w.drawer_name)"};
        case kInvoiceNumber:
            return ColumnKey{"", "list_text_key(d.invoice_number)"};
        case kInvoiceDate:
            return ColumnKey{"", "list_date_key(d.invoice_date)"};
        case kStatus:
            return ColumnKey{"", "list_status_key(d.status)"};
        case kGoodPrint:
            // Its state is bound as the statement's last parameter. The mark
            // is an empty text or a word, and the empty text sorts first.
            return ColumnKey{"", "EXISTS (SELECT 1 FROM print_history h WHERE h.draft_id = d.id AND h.state = ?)"};
        default:
            return std::nullopt;
    }
}

struct IdQuery {
    std::string sql;
    std::vector<Value> params;
    // The rows come as (id, amount), equal amounts oldest first: the reader
    // turns each run round, to newest first.
    bool ties_oldest_first = false;
};

IdQuery ids_query(const DraftListRequest& request, std::string_view search)
{
    const std::optional<ColumnKey> key = request.sort_column ? column_key(*request.sort_column) : std::nullopt;
    const bool by_id = request.sort_column == 0;
    if ((!key && !by_id) || (by_id && request.descending)) {
        if (search.empty())
            return {"SELECT id FROM drafts ORDER BY id DESC", {}};
        SearchQuery q = draft_search_newest_first(search);
        return {std::move(q.sql), std::move(q.params)};
    }
    IdQuery q{"SELECT d.id FROM drafts d", {}};
    if (key)
        q.sql += key->join;
    if (!search.empty()) {
        SearchQuery match = draft_search_query(search);
        q.sql += " WHERE d.id IN (" + match.sql + ")";
        q.params = std::move(match.params);
    }
    if (by_id) {
        q.sql += " ORDER BY d.id";
        return q;
    }
    std::string order = key->key;
    if (const auto mark = order.find('?'); mark != std::string::npos) {
        q.params.emplace_back(std::string(sheet_state_code(SheetState::good)));
        order.insert(mark + 1, std::to_string(q.params.size()));
    }
    // Ties newest first whichever way the key goes, as draft_list_order keeps them.
    q.sql += " ORDER BY " + order + (request.descending ? " DESC" : " ASC") + ", d.id DESC";
    return q;
}

// A column whose drafts share few values sorts group by group: each distinct
// value is keyed once, into a table of this connection's own, and the drafts
// of each group come by the column's index, newest first. The first screen
// then comes after one group rather than after a sort of the register.
struct GroupedColumn {
    const char* column;  // of drafts, with an index that starts with it
    const char* key;     // the key of a value `g.v` of that column
};

std::optional<GroupedColumn> grouped_column(int column)
{
    if (column <= 0 || column > static_cast<int>(kDraftListCells))
        return std::nullopt;
    switch (static_cast<DraftListCell>(column - 1)) {
        case kDate:
            return GroupedColumn{"date", "list_date_key(g.v)"};
        case kDueDate:
            return GroupedColumn{"due_date", "list_date_key(g.v)"};
        case kPayee:
            return GroupedColumn{"payee_id", "list_text_key((SELECT payee_name FROM payees WHERE id = g.v))"};
        case kCurrency:
            return GroupedColumn{"drawer_id", "list_text_key((SELECT currency FROM drawers WHERE id = g.v))"};
        case kBank:
            return GroupedColumn{"drawer_id", "list_text_key((SELECT bank_name FROM drawers WHERE id = g.v))"};
        case kDrawer:
            return GroupedColumn{"drawer_id", "list_text_key((SELECT drawer_name FROM drawers WHERE id = g.v))"};
        case kInvoiceDate:
            return GroupedColumn{"invoice_date", "list_date_key(g.v)"};
        case kStatus:
            return GroupedColumn{"status", "list_status_key(g.v)"};
        default:
            return std::nullopt;
    }
}

// Past this many distinct values the groups cost more to find and key than
// one sort of the drafts.
constexpr std::int64_t kMaxGroups = 20000;

bool has_index_on(Connection& conn, const char* column)
{
    RowScan scan(conn,
                 "SELECT 1 FROM pragma_index_list('drafts') l, pragma_index_info(l.name) i "
                 "WHERE i.seqno = 0 AND i.name = ?1 AND l.partial = 0",
                 {std::string(column)});
    return scan.next();
}

// The groups of `g` in the temporary table list_groups, or false when the
// column holds too many values or has no index to find them by.
bool fill_groups(Connection& conn, const GroupedColumn& g)
{
    if (!has_index_on(conn, g.column))
        return false;
    conn.execute("CREATE TEMP TABLE IF NOT EXISTS list_groups (v, key)");
    conn.execute("CREATE INDEX IF NOT EXISTS temp.list_groups_by_key ON list_groups (key)");
    conn.execute("DELETE FROM temp.list_groups");
    const std::string column(g.column);
    // Each distinct value found by one step down the index from the last
    // one, rather than by reading every draft.
    const std::string sql = "INSERT INTO temp.list_groups (v, key) WITH RECURSIVE g(v) AS (SELECT min(" + column +
                            ") FROM drafts UNION ALL SELECT (SELECT min(" + column + ") FROM drafts WHERE " + column +
                            " > g.v) FROM g WHERE g.v IS NOT NULL) SELECT g.v, " + g.key +
                            " FROM g WHERE g.v IS NOT NULL LIMIT ?1";
    if (conn.execute(sql, {kMaxGroups + 1}) > kMaxGroups)
        return false;
    conn.execute("INSERT INTO temp.list_groups (v, key) SELECT g.v, " + std::string(g.key) +
                 " FROM (SELECT NULL AS v) g");
    return true;
}

std::optional<IdQuery> grouped_query(Connection& conn, const DraftListRequest& request, std::string_view search)
{
    // A search's drafts are sorted as they are: they are few, or the
    // index would test each draft of every group against the search.
    if (!search.empty() || !request.sort_column)
        return std::nullopt;
    const std::optional<GroupedColumn> g = grouped_column(*request.sort_column);
    if (!g || !fill_groups(conn, *g))
        return std::nullopt;
    // CROSS JOIN keeps the groups outside, in key order; drafts of groups
    // with equal keys are sorted together, newest first.
    return IdQuery{std::string("SELECT d.id FROM temp.list_groups r CROSS JOIN drafts d ON d.") + g->column +
                       " IS r.v ORDER BY r.key" + (request.descending ? " DESC" : " ASC") + ", d.id DESC",
                   {}};
}

// The amount sort along the amount's index, in four stretches read one
// after the other: what is no finite number (a text, a blob, an infinity),
// which sorts lowest; the negative amounts; none and zero, which are equal;
// the positive ones. The index gives equal amounts oldest first, so that
// ascending those stretches turn their runs round; descending, a reversed
// scan gives them newest first already.
std::vector<IdQuery> amount_queries(bool descending)
{
    constexpr const char* kNoNumber =
        "SELECT id FROM drafts WHERE amount >= '' OR amount = 9e999 OR amount = -9e999 ORDER BY +id DESC";
    constexpr const char* kNoneOrZero = "SELECT id FROM drafts WHERE amount IS NULL OR amount = 0 ORDER BY +id DESC";
    constexpr const char* kNegative = "FROM drafts WHERE amount > -9e999 AND amount < 0";
    constexpr const char* kPositive = "FROM drafts WHERE amount > 0 AND amount < 9e999";
    auto ascending = [](const char* from) {
        return IdQuery{std::string("SELECT id, amount ") + from + " ORDER BY amount, id", {}, true};
    };
    auto newest_first = [](const char* from) {
        return IdQuery{std::string("SELECT id ") + from + " ORDER BY amount DESC, id DESC", {}};
    };
    if (descending)
        return {newest_first(kPositive), {kNoneOrZero, {}}, newest_first(kNegative), {kNoNumber, {}}};
    return {{kNoNumber, {}}, ascending(kNegative), {kNoneOrZero, {}}, ascending(kPositive)};
}

// Serials made of capital letters, digits, spaces and - . / collate, in
// English and French, as their bytes compare: each of these characters
// weighs alone and in byte order (space, then the three marks, then digits,
// then letters). While every serial is such, which the partial index
// drafts_by_odd_serial tells at once, the serial's unique index gives their
// order. Null and empty serials show alike, so they go apart, newest first.
bool serials_collate_as_bytes(Connection& conn, const std::string& language)
{
    const std::string_view lang(language);
    const bool latin =
        (lang.starts_with("en") || lang.starts_with("fr")) && (lang.size() == 2 || lang[2] == '_' || lang[2] == '-');
    if (!latin)
        return false;
    {
        RowScan unique(conn,
                       "SELECT 1 FROM pragma_index_list('drafts') l, pragma_index_info(l.name) i "
                       "WHERE l.\"unique\" = 1 AND l.partial = 0 AND i.name = 'serial' "
                       "AND (SELECT count(*) FROM pragma_index_info(l.name)) = 1");
        if (!unique.next())
            return false;
    }
    {
        RowScan odd_index(conn, "SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = 'drafts_by_odd_serial'");
        if (!odd_index.next())
            return false;
    }
    RowScan odd(conn,
                "SELECT 1 FROM drafts INDEXED BY drafts_by_odd_serial "
                "WHERE typeof(serial) = 'blob' OR serial GLOB '*[^-./ 0-9A-Z]*' LIMIT 1");
    return !odd.next();
}

std::vector<IdQuery> serial_queries(bool descending)
{
    const IdQuery none{"SELECT id FROM drafts WHERE serial IS NULL OR serial = '' ORDER BY +id DESC", {}};
    const IdQuery by_index{
        std::string("SELECT id FROM drafts WHERE serial > '' ORDER BY serial") + (descending ? " DESC" : ""), {}};
    if (descending)
        return {by_index, none};
    return {none, by_index};
}

// The good-print sort in two stretches, each newest first: the drafts
// without a good sheet, whose mark is empty and sorts first, then the
// others. Both read the drafts in id order; the few good sheets are looked
// up once.
std::vector<IdQuery> good_print_queries(bool descending)
{
    const std::vector<Value> good{std::string(sheet_state_code(SheetState::good))};
    const IdQuery marked{
        "SELECT id FROM drafts WHERE id IN (SELECT draft_id FROM print_history WHERE state = ?1) "
        "ORDER BY id DESC",
        good};
    const IdQuery unmarked{
        "SELECT id FROM drafts WHERE id NOT IN "
        "(SELECT draft_id FROM print_history WHERE state = ?1) ORDER BY id DESC",
        good};
    if (descending)
        return {marked, unmarked};
    return {unmarked, marked};
}

// The statements whose rows, one after the other, are the list's ids.
std::vector<IdQuery> list_queries(Connection& conn, const DraftListRequest& request, std::string_view search)
{
    if (std::optional<IdQuery> grouped = grouped_query(conn, request, search))
        return {std::move(*grouped)};
    if (search.empty() && request.sort_column == static_cast<int>(kAmount) + 1 && has_index_on(conn, "amount"))
        return amount_queries(request.descending);
    if (search.empty() && request.sort_column == static_cast<int>(kGoodPrint) + 1)
        return good_print_queries(request.descending);
    if (search.empty() && request.sort_column == static_cast<int>(kSerial) + 1 &&
        serials_collate_as_bytes(conn, request.language))
        return serial_queries(request.descending);
    return {ids_query(request, search)};
}

// A register on a server sorts with no function of ours: each draft's id
// and the column its key is made of are read newest first, and sorted here
// by the keys the file's functions give, ties kept newest first.
struct ListServerColumn {
    const char* join;
    const char* value;
    enum Key { text, date, status, amount, mark } key;
};

std::optional<ListServerColumn> list_server_column(int column)
{
    if (column <= 0 || column > static_cast<int>(kDraftListCells))
        return std::nullopt;
    switch (static_cast<DraftListCell>(column - 1)) {
        case kSerial:
            return ListServerColumn{"", "d.serial", ListServerColumn::text};
        case kDate:
            return ListServerColumn{"", "d.date", ListServerColumn::date};
        case kDueDate:
            return ListServerColumn{"", "d.due_date", ListServerColumn::date};
        case kPayee:
            return ListServerColumn{kJoinPayee, "p.payee_name", ListServerColumn::text};
        case kAmount:
            return ListServerColumn{"", "d.amount", ListServerColumn::amount};
        case kCurrency:
            return ListServerColumn{kJoinDrawer, "w.currency", ListServerColumn::text};
        case kBank:
            return ListServerColumn{kJoinDrawer, "w.bank_name", ListServerColumn::text};
        case kDrawer:
            return ListServerColumn{kJoinDrawer, "w.drawer_name", ListServerColumn::text};
        case kInvoiceNumber:
            return ListServerColumn{"", "d.invoice_number", ListServerColumn::text};
        case kInvoiceDate:
            return ListServerColumn{"", "d.invoice_date", ListServerColumn::date};
        case kStatus:
            return ListServerColumn{"", "d.status", ListServerColumn::status};
        case kGoodPrint:
            return ListServerColumn{
                "", "CASE WHEN EXISTS (SELECT 1 FROM print_history h WHERE h.draft_id = d.id AND h.state = ?N) "
                    "THEN 1 ELSE 0 END", ListServerColumn::mark};
        default:
            return std::nullopt;
    }
}

template <typename Key>
void list_server_sort(std::vector<std::int64_t>& ids, const std::vector<Key>& keys, bool descending)
{
    std::vector<std::uint32_t> order(ids.size());
    std::iota(order.begin(), order.end(), 0U);
    // Stable over rows read newest first: ties stay so in both directions.
    if (descending)
        std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return keys[b] < keys[a]; });
    else
        std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return keys[a] < keys[b]; });
    std::vector<std::int64_t> sorted;
    sorted.reserve(ids.size());
    for (std::uint32_t i : order)
        sorted.push_back(ids[i]);
    ids = std::move(sorted);
}

// The list's ids from a server, in `request`'s order; `add` takes each.
void list_ids_from_server(Connection& conn, const DraftListRequest& request, std::string_view search,
                     QueryCancel& cancel, const std::function<void(std::int64_t)>& add)
{
    const std::optional<ListServerColumn> column = request.sort_column ? list_server_column(*request.sort_column)
                                                                   : std::nullopt;
    const bool ascending_ids = request.sort_column == 0 && !request.descending;
    std::string sql = "SELECT d.id";
    SearchQuery match;
    if (!search.empty())
        match = draft_search_query(search, Dialect::postgres);
    std::vector<Value> params = match.params;
    if (column) {
        std::string value = column->value;
        if (const auto mark = value.find("?N"); mark != std::string::npos) {
            params.emplace_back(std::string(sheet_state_code(SheetState::good)));
            value.replace(mark, 2, "?" + std::to_string(params.size()));
        }
        sql += ", " + value + " FROM drafts d" + column->join;
    } else {
        sql += " FROM drafts d";
    }
    if (!search.empty() && !column) {
        // The index's ids alone, without a join with the drafts that would
        // double the cost of a short search: the refresh above has just
        // brought them in step, and a draft deleted since is left out of the
        // list's windows as it is for any list.
        sql = match.sql;
    } else if (!search.empty()) {
        sql += " WHERE d.id IN (" + match.sql + ")";
    }
    sql += ascending_ids ? " ORDER BY 1" : " ORDER BY 1 DESC";
    RowScan scan(conn, sql, params);
    if (!column) {
        while (scan.next())
            add(scan.integer(0).value_or(0));
        return;
    }
    std::vector<std::int64_t> ids;
    std::vector<std::string> texts;
    std::vector<double> numbers;
    ListSortKeys keys(request.language);
    while (scan.next()) {
        ids.push_back(scan.integer(0).value_or(0));
        switch (column->key) {
            case ListServerColumn::text:
                texts.push_back(keys.text_key(scan.text(1)));
                break;
            case ListServerColumn::date:
                texts.push_back(keys.date_key(scan.text(1)));
                break;
            case ListServerColumn::status:
                texts.push_back(keys.status_key(scan.text(1)));
                break;
            case ListServerColumn::amount:
                numbers.push_back(ListSortKeys::amount_key(scan.amount(1)));
                break;
            case ListServerColumn::mark:
                numbers.push_back(scan.number(1));
                break;
        }
    }
    cancel.throw_if_cancelled();
    if (texts.size() == ids.size())
        list_server_sort(ids, texts, request.descending);
    else
        list_server_sort(ids, numbers, request.descending);
    for (std::int64_t id : ids)
        add(id);
}

}  // namespace

std::vector<std::int64_t> draft_list_ids(Connection& conn, const DraftListRequest& request, QueryCancel& cancel,
                                         const std::function<void(const std::vector<std::int64_t>&)>& first_screen,
                                         std::size_t screen)
{
    cancel.throw_if_cancelled();
    const std::string search = trimmed(request.search);
    std::vector<std::int64_t> ids;
    bool told = !first_screen;
    try {
        if (!search.empty()) {
            // Not interrupted, not even by a caller's own scope: the refresh
            // catches up with the writes since the last one (on a server the
            // whole index, the first time), and one cut short by every
            // keystroke would never finish.
            cancel.clear_interrupt();
            refresh_search_index(conn);
            cancel.throw_if_cancelled();
        }
        if (request.sort_column && !conn.is_server())
            register_list_sort_keys(conn, request.language);
        if (!told && screen == 0) {
            first_screen(ids);
            told = true;
        }
        // The statements of one list see one state of the register: a draft
        // changed in between can neither be missed nor listed twice. Ended
        // after the scope, so that a late cancel cannot cut the rollback.
        Transaction snapshot(conn);
        if (conn.is_server())
            conn.execute("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
        CancelScope scope(cancel, conn);
        auto add = [&](std::int64_t id) {
            ids.push_back(id);
            if (!told && ids.size() == screen) {
                cancel.throw_if_cancelled();
                first_screen(ids);
                told = true;
            }
        };
        if (conn.is_server()) {
            list_ids_from_server(conn, request, search, cancel, add);
        } else {
            std::vector<std::int64_t> run;  // ids of one amount, oldest first
            auto end_run = [&] {
                for (auto id = run.rbegin(); id != run.rend(); ++id)
                    add(*id);
                run.clear();
            };
            for (const IdQuery& q : list_queries(conn, request, search)) {
                RowScan scan(conn, q.sql, q.params);
                double amount = 0;
                while (scan.next()) {
                    // d.id is the INTEGER PRIMARY KEY: never null, always an integer.
                    const std::int64_t id = scan.integer(0).value_or(0);
                    if (!q.ties_oldest_first) {
                        add(id);
                        continue;
                    }
                    if (!run.empty() && scan.number(1) != amount)
                        end_run();
                    amount = scan.number(1);
                    run.push_back(id);
                }
                end_run();
            }
        }
    } catch (const DbError&) {
        // The statement a cancel stopped fails (a file's with SQLITE_INTERRUPT,
        // a server's with query_canceled): the request is no longer wanted.
        if (cancel.cancelled())
            throw QueryCancelled();
        throw;
    }
    // A cancel that came between two statements interrupted nothing; the
    // ids may be whole, but the request they answer is no longer wanted.
    cancel.throw_if_cancelled();
    if (!told)
        first_screen(ids);
    return ids;
}

}  // namespace bank_draft
