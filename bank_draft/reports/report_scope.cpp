/*
 * Decides which drafts a report counts and which currency each belongs to. A ReportScope works out
 * the extra columns it needs, columns() supplies them for the query, and keeps() and currency()
 * then read them from each row. Drawers' currencies are loaded once, up front.
 */
#include "report_scope.h"

#include "status_text.h"
#include "store/row_scan.h"
#include "translations.h"

#include <set>

namespace bank_draft {

bool REPORTS_WITHOUT_CANCELLED = false;

namespace {

constexpr std::string_view DEFAULT_CURRENCY = "TND";
constexpr std::size_t STATUSES_KEPT = 16;

}  // namespace

DrawerCurrencies::DrawerCurrencies(Connection& conn)
{
    RowScan scan(conn, "SELECT id, currency FROM drawers");
    std::optional<std::string> first;
    while (scan.next()) {
        const auto id = scan.integer(0);
        if (!id)
            continue;
        std::string currency(scan.text(1));
        if (currency.empty())
            currency = DEFAULT_CURRENCY;
        // Comparing with the first currency is enough to notice a second one. An empty currency
        // already counts as TND here, so it does not differ from a drawer set to TND.
        if (!first)
            first = currency;
        else if (*first != currency)
            several_ = true;
        by_id_.emplace(*id, std::move(currency));
    }
}

std::string_view DrawerCurrencies::of(std::optional<std::int64_t> drawer_id) const
{
    if (drawer_id)
        if (auto it = by_id_.find(*drawer_id); it != by_id_.end())
            return it->second;
    return DEFAULT_CURRENCY;
}

// Lists the currencies found among the drafts, sorted and without repeats; a draft with no known
// drawer counts under TND.
std::vector<std::string> draft_currencies(Connection& conn)
{
    const DrawerCurrencies currencies(conn);
    if (!currencies.several())
        return {};  // one currency, or none: nothing to choose from
    std::set<std::string> found;
    RowScan scan(conn, "SELECT DISTINCT drawer_id FROM drafts");
    while (scan.next())
        found.emplace(currencies.of(scan.integer(0)));
    return {found.begin(), found.end()};
}

ReportScope::ReportScope(Connection& conn, const ReportFilter& filter, bool by_currency, int first) : filter_(filter)
{
    if (filter_.currency || by_currency) {
        currencies_.emplace(conn);
        // With one currency among the drawers nothing is to be kept apart.
        by_currency_ = by_currency && currencies_->several();
    }
    // Columns are numbered from `first`, the index after the query's own: with 3, status is 3 and
    // drawer 4, or drawer is 3 when status is not needed. columns() must append them in this same
    // order.
    int col = first;
    if (filter_.without_cancelled)
        status_col_ = col++;
    if (filter_.currency || by_currency_)
        drawer_col_ = col++;
}

std::string ReportScope::columns() const
{
    std::string out;
    if (status_col_ >= 0)
        out += ", status";
    if (drawer_col_ >= 0)
        out += ", drawer_id";
    return out;
}

// Compares the status as it reads in the current language, so either language's stored text
// matches. Remembered answers are not worked out again if the language changes.
bool ReportScope::is_cancelled(std::string_view stored)
{
    for (const auto& [text, cancelled] : seen_)
        if (text == stored)
            return cancelled;
    const bool cancelled = status_in_language(stored) == t("status_cancelled");
    if (seen_.size() < STATUSES_KEPT)
        seen_.emplace_back(std::string(stored), cancelled);
    return cancelled;
}

// A draft without a status is kept, since it cannot be a cancelled one.
bool ReportScope::keeps(RowScan& scan)
{
    if (status_col_ >= 0 && !scan.is_null(status_col_) && is_cancelled(scan.text(status_col_)))
        return false;
    if (filter_.currency && currency(scan) != *filter_.currency)
        return false;
    return true;
}

std::string_view ReportScope::currency(RowScan& scan) const
{
    return currencies_ && drawer_col_ >= 0 ? currencies_->of(scan.integer(drawer_col_)) : DEFAULT_CURRENCY;
}

}  // namespace bank_draft
