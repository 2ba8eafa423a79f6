#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace bank_draft {

class Connection;
class RowScan;

// Which drafts the totals and charts count.
struct ReportFilter {
    bool without_cancelled = false;       // leave out the drafts whose status is cancelled, in either language
    std::optional<std::string> currency;  // only the drafts of this currency
};

// What a report left aside.
struct ReportCounts {
    std::int64_t left_out = 0;  // drafts it would count but for an amount that is not a finite number
};

// The choice to leave cancelled drafts out of the totals and charts, shared
// by their tabs and kept while the program runs.
extern bool REPORTS_WITHOUT_CANCELLED;

// The currency a draft counts in: its drawer's, and the default TND for a
// drawer without one or a draft whose drawer is gone, as the preview shows it.
class DrawerCurrencies {
public:
    explicit DrawerCurrencies(Connection& conn);
    std::string_view of(std::optional<std::int64_t> drawer_id) const;
    // More than one currency among the drawers: sums must be kept apart.
    bool several() const { return several_; }

private:
    std::unordered_map<std::int64_t, std::string> by_id_;
    bool several_ = false;
};

// The distinct currencies of the register's drafts, in byte order; empty
// when the drawers hold one currency at most, which needs no choice.
std::vector<std::string> draft_currencies(Connection& conn);

// Applies a filter to the rows of a scan that reads, from column `first`
// on, the columns named by columns(): the status when cancelled drafts are
// left out, the drawer id when a currency is asked for or `by_currency`.
class ReportScope {
public:
    ReportScope(Connection& conn, const ReportFilter& filter, bool by_currency, int first);

    // ", status" and/or ", drawer_id", to append to the report's own columns.
    std::string columns() const;
    // False for a draft the filter leaves out.
    bool keeps(RowScan& scan);
    // The currency of the current row (only when read, see columns()).
    std::string_view currency(RowScan& scan) const;
    bool by_currency() const { return by_currency_; }

private:
    bool is_cancelled(std::string_view stored);

    ReportFilter filter_;
    std::optional<DrawerCurrencies> currencies_;
    bool by_currency_ = false;
    int status_col_ = -1, drawer_col_ = -1;
    std::vector<std::pair<std::string, bool>> seen_;  // status text -> cancelled
};

}  // namespace bank_draft
