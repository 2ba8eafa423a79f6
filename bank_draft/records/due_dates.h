#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bank_draft {

class Connection;
class QueryCancel;

// What falls due, in the order the due-dates tab shows the groups.
enum class DueGroup : std::uint8_t { overdue, this_week, next_30_days, later, unreadable };
inline constexpr std::size_t kDueGroups = 5;

// The day of a due date typed as day/month/year (one or two digits for the
// day and the month, four for the year); none when it is not a calendar date.
std::optional<std::chrono::sys_days> read_due_date(std::string_view text);

// The group of a draft due `days` after today: before today, today to the
// sixth day after, the seventh to the thirtieth, or later.
DueGroup due_group(std::int64_t days);

// Whether a group of the due-dates tab starts folded, showing its heading
// only: the overdue group when it holds more than 50 bills, so that a long
// backlog does not push what falls due this week out of sight.
bool due_group_starts_folded(DueGroup group, std::size_t drafts);

// A draft still to be paid: neither paid nor cancelled in either language.
// Its texts live in the DueDates that holds it.
struct DueDraft {
    std::int64_t id = 0;
    double amount = 0;      // 0 when none is stored, NaN when not a finite number
    std::int32_t days = 0;  // due date minus today; 0 when the date is unreadable

    std::string_view serial() const { return text(0); }
    std::string_view due_date() const { return text(1); }
    std::string_view payee() const { return text(2); }
    std::string_view currency() const { return text(3); }
    std::string_view status() const { return text(4); }

    // Where the texts are: a million drafts are held at once, so each keeps
    // places in one buffer rather than five views of its own.
    const char* texts = nullptr;
    std::array<std::uint32_t, 5> at{}, size{};
    std::uint8_t group = 0;

private:
    std::string_view text(std::size_t i) const { return {texts + at[i], size[i]}; }
};

struct DueDrafts {
    std::span<const DueDraft> drafts;  // by due date, then by id
    double total = 0;
};

// The groups, indexed by DueGroup. Every draft is kept in one array, group
// after group, and every text in one buffer: 100,000 drafts are a few
// allocations rather than half a million. Moved, never copied, so that the
// groups and texts stay where they are.
struct DueDates {
    std::array<DueDrafts, kDueGroups> groups;
    std::vector<DueDraft> all;
    std::vector<char> texts;

    DueDates() = default;
    DueDates(DueDates&&) = default;
    DueDates& operator=(DueDates&&) = default;
    DueDrafts& operator[](std::size_t g) { return groups[g]; }
    const DueDrafts& operator[](std::size_t g) const { return groups[g]; }
};

// Every unpaid draft, grouped against `today`. Unreadable due dates keep
// their own group, ordered by id.
DueDates query_due_dates(Connection& conn, std::chrono::sys_days today);
// The same through the shared reader of the register at `db_path`, against
// today's local date.
DueDates load_due_dates(const std::string& db_path);
// Today's local date, as due dates are reckoned against it.
std::chrono::sys_days due_dates_today();
// The same off the GUI thread: over connections of its own to `db_path`,
// which `cancel` interrupts (QueryCancelled then). A large register is read
// in shares of its ids on up to `threads` threads at once; the shares are
// read one after the other by the database's clock, not as one snapshot, so
// that a write landing between them shows at the next load.
DueDates query_due_dates(const std::string& db_path, std::chrono::sys_days today, QueryCancel& cancel,
                         int threads = 1);

}  // namespace bank_draft
