#include "due_dates.h"

#include "clock.h"
#include "errors.h"
#include "query_cancel.h"
#include "store/cancel_scope.h"
#include "store/database.h"
#include "store/pg_connection.h"
#include "store/row_scan.h"
#include "store/shared_reader.h"
#include "store/text_format.h"
#include "translations.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <climits>
#include <tuple>
#include <exception>
#include <memory>
#include <thread>
#include <unordered_map>

namespace bank_draft {
namespace {

// Digits only, `min` to `max` of them.
std::optional<int> read_number(std::string_view text, std::size_t min, std::size_t max)
{
    if (text.size() < min || text.size() > max)
        return std::nullopt;
    int n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return n;
}

// The stored statuses that mean the bill needs no more money: both
// languages' texts, as a draft keeps the one it was saved in.
std::vector<std::string_view> settled_statuses()
{
    std::vector<std::string_view> texts;
    for (const char* lang : {"en", "fr"})
        for (const char* key : {"status_paid", "status_cancelled"})
            texts.emplace_back(TRANSLATIONS.at(lang).at(key));
    return texts;
}

// As `status NOT IN (...)` would decide: only a text equal byte for byte is
// settled. Tested here rather than in SQL, which costs a lookup per draft.
bool is_settled(RowScan& scan, int col, const std::vector<std::string_view>& settled)
{
    return scan.is_text(col) && std::find(settled.begin(), settled.end(), scan.text(col)) != settled.end();
}

// The drawers' currencies are read apart: a join looks up the drawer of
// every draft, a few drawers are read once.
constexpr const char* kDueDrafts = "SELECT id, amount, payee_id, drawer_id, serial, due_date, status FROM drafts";
constexpr const char* kDueDraftsOfIds =
    "SELECT id, amount, payee_id, drawer_id, serial, due_date, status FROM drafts WHERE id BETWEEN ?1 AND ?2";

// A text's place in DueDates::texts while the buffer still grows.
struct Span {
    std::uint32_t start = 0;
    std::uint32_t size = 0;
};

class TextBuffer {
public:
    Span add(std::string_view text)
    {
        const Span s{static_cast<std::uint32_t>(texts.size()), static_cast<std::uint32_t>(text.size())};
        texts.insert(texts.end(), text.begin(), text.end());
        return s;
    }
    std::string_view view(Span s) const { return {texts.data() + s.start, s.size}; }

    std::vector<char> texts;
};

// Id -> span of a payee's name or a drawer's currency, each stored once.
std::unordered_map<std::int64_t, Span> read_spans(Connection& conn, const char* sql, TextBuffer& buffer)
{
    std::unordered_map<std::int64_t, Span> spans;
    RowScan scan(conn, sql);
    while (scan.next())
        if (auto id = scan.integer(0))
            spans.emplace(*id, buffer.add(scan.text(1)));
    return spans;
}

Span span_of(const std::unordered_map<std::int64_t, Span>& spans, std::optional<std::int64_t> id)
{
    if (!id)
        return {};
    auto it = spans.find(*id);
    return it == spans.end() ? Span{} : it->second;
}

}  // namespace

std::optional<std::chrono::sys_days> read_due_date(std::string_view typed)
{
    // Most dates are stored as typed by the dialog, digits at both ends:
    // nothing to trim then.
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::string holder;
    std::string_view text = typed;
    if (text.empty() || !digit(text.front()) || !digit(text.back())) {
        holder = trimmed(typed);
        text = holder;
    }
    const auto first = text.find('/');
    const auto second = first == std::string_view::npos ? first : text.find('/', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    const auto day = read_number(text.substr(0, first), 1, 2);
    const auto month = read_number(text.substr(first + 1, second - first - 1), 1, 2);
    const auto year = read_number(text.substr(second + 1), 4, 4);
    if (!day || !month || !year)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    if (!date.ok())
        return std::nullopt;
    return std::chrono::sys_days(date);
}

bool due_group_starts_folded(DueGroup group, std::size_t drafts) { return group == DueGroup::overdue && drafts > 50; }

DueGroup due_group(std::int64_t days)
{
    if (days < 0)
        return DueGroup::overdue;
    if (days < 7)
        return DueGroup::this_week;
    if (days <= 30)
        return DueGroup::next_30_days;
    return DueGroup::later;
}

namespace {

// Drafts whose id is first to last, both included.
struct IdSpan {
    std::int64_t first = 0;
    std::int64_t last = 0;
};

// The unpaid drafts of one share of the ids (none: all of them), in id
// order, their texts' places counted from the start of `texts`.
struct Share {
    std::vector<DueDraft> drafts;
    std::vector<char> texts;
    std::array<double, kDueGroups> totals{};
};

Share read_share(Connection& conn, const std::optional<IdSpan>& ids, std::chrono::sys_days today)
{
    Share out;
    TextBuffer buffer;
    Transaction snapshot(conn);  // payees, drawers and drafts from one state of the file
    // A server's transaction sees each statement's own state unless told.
    if (conn.is_server())
        conn.execute("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
    const auto payees = read_spans(conn, "SELECT id, payee_name FROM payees", buffer);
    const auto currencies = read_spans(conn, "SELECT id, currency FROM drawers", buffer);
    const auto settled = settled_statuses();
    std::vector<Value> params;
    if (ids)
        params = {Value{ids->first}, Value{ids->last}};
    RowScan scan(conn, std::string(ids ? kDueDraftsOfIds : kDueDrafts) + " ORDER BY id", params);
    const auto keep = [](DueDraft& d, std::size_t i, Span s) {
        d.at[i] = s.start;
        d.size[i] = s.size;
    };
    while (scan.next()) {
        if (is_settled(scan, 6, settled))
            continue;
        DueDraft d;
        d.id = scan.integer(0).value_or(0);
        d.amount = scan.amount(1);  // NaN, shown as such and left out of the total, when not a number
        keep(d, 2, span_of(payees, scan.integer(2)));
        keep(d, 3, span_of(currencies, scan.integer(3)));
        keep(d, 0, buffer.add(scan.text(4)));
        const Span due_date = buffer.add(scan.text(5));
        keep(d, 1, due_date);
        keep(d, 4, buffer.add(scan.text(6)));
        DueGroup group = DueGroup::unreadable;
        if (auto due = read_due_date(buffer.view(due_date))) {
            const auto days = (*due - today).count();
            d.days = static_cast<std::int32_t>(std::clamp<std::int64_t>(days, INT32_MIN, INT32_MAX));
            group = due_group(days);
        }
        d.group = static_cast<std::uint8_t>(group);
        if (!std::isnan(d.amount))
            out.totals[d.group] += d.amount;
        out.drafts.push_back(d);
    }
    out.texts = std::move(buffer.texts);
    return out;
}

// The shares, in id order, as one DueDates: group after group, by due date,
// equal dates in id order.
DueDates join_shares(std::vector<Share>&& shares)
{
    DueDates out;
    std::size_t drafts = 0, bytes = 0;
    for (const Share& share : shares) {
        drafts += share.drafts.size();
        bytes += share.texts.size();
    }
    if (shares.size() == 1) {
        out.all = std::move(shares[0].drafts);
        out.texts = std::move(shares[0].texts);
        // The buffer grew by doubling: up to half of it would be held for
        // nothing as long as the tab shows the drafts.
        out.all.shrink_to_fit();
        out.texts.shrink_to_fit();
    } else {
        out.all.reserve(drafts);
        out.texts.reserve(bytes);
    }
    for (std::size_t i = 0; shares.size() > 1 && i < shares.size(); ++i) {
        const auto offset = static_cast<std::uint32_t>(out.texts.size());
        out.texts.insert(out.texts.end(), shares[i].texts.begin(), shares[i].texts.end());
        for (DueDraft d : shares[i].drafts) {
            for (auto& at : d.at)
                at += offset;
            out.all.push_back(d);
        }
        std::vector<DueDraft>().swap(shares[i].drafts);
        std::vector<char>().swap(shares[i].texts);
    }
    for (const Share& share : shares)
        for (std::size_t g = 0; g < kDueGroups; ++g)
            out[g].total += share.totals[g];
    for (DueDraft& d : out.all)
        d.texts = out.texts.data();
    std::sort(out.all.begin(), out.all.end(), [](const DueDraft& a, const DueDraft& b) {
        return std::tie(a.group, a.days, a.id) < std::tie(b.group, b.days, b.id);
    });
    std::size_t first = 0;
    for (std::size_t g = 0; g < kDueGroups; ++g) {
        std::size_t last = first;
        while (last < out.all.size() && out.all[last].group == g)
            ++last;
        out[g].drafts = std::span<const DueDraft>(out.all.data() + first, last - first);
        first = last;
    }
    return out;
}

// Below this many ids a share costs more in threads and connections than it saves.
constexpr std::int64_t MIN_IDS_PER_SHARE = 20000;

// Up to `threads` shares of about equal spans of ids, open at both ends so
// that a draft added meanwhile is not lost; one (none) for a small register.
std::vector<std::optional<IdSpan>> id_shares(Connection& conn, int threads)
{
    if (threads <= 1)
        return {std::nullopt};
    // Apart: together they would read every row rather than the two ends.
    RowScan bounds(conn, "SELECT (SELECT min(id) FROM drafts), (SELECT max(id) FROM drafts)");
    if (!bounds.next() || !bounds.integer(0) || !bounds.integer(1))
        return {std::nullopt};
    const std::int64_t lowest = *bounds.integer(0), span = *bounds.integer(1) - lowest + 1;
    const std::int64_t n = std::clamp<std::int64_t>(span / MIN_IDS_PER_SHARE, 1, threads);
    if (n <= 1)
        return {std::nullopt};
    std::vector<std::optional<IdSpan>> shares;
    for (std::int64_t i = 0; i < n; ++i)
        shares.push_back(IdSpan{i == 0 ? INT64_MIN : lowest + span * i / n,
                                i + 1 == n ? INT64_MAX : lowest + span * (i + 1) / n - 1});
    return shares;
}

}  // namespace

DueDates query_due_dates(Connection& conn, std::chrono::sys_days today)
{
    std::vector<Share> shares;
    shares.push_back(read_share(conn, std::nullopt, today));
    return join_shares(std::move(shares));
}

std::chrono::sys_days due_dates_today() { return read_due_date(now_text("%d/%m/%Y")).value_or(std::chrono::sys_days{}); }

DueDates load_due_dates(const std::string& db_path)
{
    // The shared reader keeps a file open; a server's connections come from
    // its pool already.
    if (is_server_register(db_path)) {
        Connection conn(db_path);
        return query_due_dates(conn, due_dates_today());
    }
    return query_due_dates(shared_reader(db_path), due_dates_today());
}

DueDates query_due_dates(const std::string& db_path, std::chrono::sys_days today, QueryCancel& cancel, int threads)
{
    cancel.throw_if_cancelled();
    std::vector<std::optional<IdSpan>> ids;
    auto first = std::make_unique<Connection>(db_path);
    try {
        const CancelScope scope(cancel, *first);
        // SQLite forgets an interrupt that comes before a statement runs.
        cancel.throw_if_cancelled();
        ids = id_shares(*first, threads);
    } catch (const DbError&) {
        cancel.throw_if_cancelled();  // interrupted: nothing to tell
        throw;
    }
    // Each share on a connection of its own; the request's cancel reaches all.
    std::vector<std::unique_ptr<QueryCancel>> cancels;
    for (std::size_t i = 0; i < ids.size(); ++i)
        cancels.push_back(std::make_unique<QueryCancel>());
    std::vector<Share> shares(ids.size());
    std::vector<std::exception_ptr> errors(ids.size());
    {
        cancel.set_interrupt([&cancels] {
            for (auto& c : cancels)
                c->cancel();
        });
        struct Clear {
            QueryCancel& cancel;
            ~Clear() { cancel.clear_interrupt(); }
        } clear{cancel};
        const auto run = [&](std::size_t i, std::unique_ptr<Connection> conn) {
            try {
                if (!conn)
                    conn = std::make_unique<Connection>(db_path);
                const CancelScope scope(*cancels[i], *conn);
                cancels[i]->throw_if_cancelled();
                shares[i] = read_share(*conn, ids[i], today);
            } catch (...) {
                errors[i] = std::current_exception();
                for (auto& c : cancels)
                    c->cancel();
            }
        };
        std::vector<std::thread> helpers;
        for (std::size_t i = 1; i < ids.size(); ++i)
            helpers.emplace_back(run, i, nullptr);
        run(0, std::move(first));
        for (auto& t : helpers)
            t.join();
    }
    cancel.throw_if_cancelled();
    // The first share's error that was not another's interruption.
    for (std::size_t i = 0; i < errors.size(); ++i)
        if (errors[i]) {
            try {
                std::rethrow_exception(errors[i]);
            } catch (const DbError& e) {
                const bool interrupted = is_server_register(db_path) ? e.code() == pg_sqlstate("57014")
                                                                     : (e.code() & 0xff) == SQLITE_INTERRUPT;
                if (interrupted)
                    continue;
                throw;
            } catch (const QueryCancelled&) {
                continue;
            }
        }
    for (auto& e : errors)
        if (e)
            std::rethrow_exception(e);
    return join_shares(std::move(shares));
}

}  // namespace bank_draft
