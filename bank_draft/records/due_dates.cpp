#include "due_dates.h"

#include "clock.h"
#include "store/database.h"
#include "store/row_scan.h"
#include "store/text_format.h"
#include "translations.h"

#include <algorithm>
#include <charconv>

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
std::vector<Value> settled_statuses()
{
    std::vector<Value> texts;
    for (const char* lang : {"en", "fr"})
        for (const char* key : {"status_paid", "status_cancelled"})
            texts.emplace_back(TRANSLATIONS.at(lang).at(key));
    return texts;
}

constexpr const char* kDueDrafts =
    "SELECT d.id, d.amount, d.payee_id, d.serial, d.due_date, dr.currency, d.status "
    "FROM drafts d LEFT JOIN drawers dr ON dr.id = d.drawer_id "
    "WHERE d.status IS NULL OR d.status NOT IN (?, ?, ?, ?) ORDER BY d.id";

}  // namespace

std::optional<std::chrono::sys_days> read_due_date(std::string_view typed)
{
    const std::string text = trimmed(typed);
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

DueDates query_due_dates(Connection& conn, std::chrono::sys_days today)
{
    // Read in id order, then placed group by group in due-date order:
    // sorting the keys and moving each draft once costs a fraction of
    // sorting the drafts themselves.
    std::vector<DueDraft> read;
    std::array<std::vector<std::uint32_t>, kDueGroups> order;
    DueDates groups;
    {
        Transaction snapshot(conn);  // payees and drafts from one state of the file
        const PayeeNames payees(conn);
        RowScan scan(conn, kDueDrafts, settled_statuses());
        while (scan.next()) {
            DueDraft d;
            d.id = scan.integer(0).value_or(0);
            d.amount = scan.number(1);
            d.payee = std::string(payees.of(scan.integer(2)).value_or(std::string_view()));
            d.serial = std::string(scan.text(3));
            d.due_date = std::string(scan.text(4));
            d.currency = std::string(scan.text(5));
            d.status = std::string(scan.text(6));
            DueGroup group = DueGroup::unreadable;
            if (auto due = read_due_date(d.due_date)) {
                d.days = (*due - today).count();
                group = due_group(d.days);
            }
            const auto g = static_cast<std::size_t>(group);
            groups[g].total += d.amount;
            order[g].push_back(static_cast<std::uint32_t>(read.size()));
            read.push_back(std::move(d));
        }
    }
    for (std::size_t g = 0; g < kDueGroups; ++g) {
        // Stable: equal dates keep the id order the query gave.
        std::stable_sort(order[g].begin(), order[g].end(),
                         [&read](std::uint32_t a, std::uint32_t b) { return read[a].days < read[b].days; });
        groups[g].drafts.reserve(order[g].size());
        for (std::uint32_t i : order[g])
            groups[g].drafts.push_back(std::move(read[i]));
    }
    return groups;
}

DueDates load_due_dates()
{
    const auto today = read_due_date(now_text("%d/%m/%Y"));
    Connection conn;
    return query_due_dates(conn, today.value_or(std::chrono::sys_days{}));
}

}  // namespace bank_draft
