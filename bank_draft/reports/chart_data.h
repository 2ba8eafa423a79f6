#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reports/report_parts.h"
#include "reports/report_scope.h"

namespace bank_draft {

class Connection;

// What each chart reads, one pass over the drafts each, of the drafts that
// `filter` keeps. An amount without value counts as 0; a draft whose amount
// is not a finite number is left out and counted in `counts`.

struct LabelledSum {
    std::optional<std::string> label;  // none when the payee is gone or the status missing
    double sum = 0;
    bool operator==(const LabelledSum&) const = default;
};

struct MonthStatusSum {
    std::string month;
    std::optional<std::string> status;
    double sum = 0;
    bool operator==(const MonthStatusSum&) const = default;
};

struct StatusShare {
    std::optional<std::string> status;
    std::int64_t count = 0;
    double sum = 0;
    bool operator==(const StatusShare&) const = default;
};

// Month characters of 10-character due dates -> sum, all years together.
std::vector<LabelledSum> query_monthly_chart(Connection& conn, const ReportFilter& filter = {},
                                             ReportCounts* counts = nullptr);
// Payee name -> sum over all drafts, largest sum first.
std::vector<LabelledSum> query_payee_chart(Connection& conn, const ReportFilter& filter = {},
                                           ReportCounts* counts = nullptr);
// Year characters of 10-character due dates -> sum, by year as text.
std::vector<LabelledSum> query_yearly_chart(Connection& conn, const ReportFilter& filter = {},
                                            ReportCounts* counts = nullptr);
// (month characters, status) -> sum over 10-character due dates, by month.
std::vector<MonthStatusSum> query_monthly_status_chart(Connection& conn, const ReportFilter& filter = {},
                                                       ReportCounts* counts = nullptr);
// Status -> count and sum over all drafts, by status with a missing one first.
std::vector<StatusShare> query_status_pie(Connection& conn, const ReportFilter& filter = {},
                                          ReportCounts* counts = nullptr);

// The five charts' data, as one value that a worker thread hands over.
enum class ChartKind { monthly, payee, yearly, monthly_status, status_pie };

struct ChartData {
    ChartKind kind = ChartKind::monthly;
    std::vector<LabelledSum> sums;            // monthly, payee, yearly
    std::vector<MonthStatusSum> month_status;  // monthly_status
    std::vector<StatusShare> shares;           // status_pie
};

ChartData query_chart_data(Connection& conn, ChartKind kind, const ReportFilter& filter = {},
                           ReportCounts* counts = nullptr);
// The same off the GUI thread, over connections of its own (see ReportSource).
ChartData query_chart_data(const ReportSource& source, ChartKind kind, const ReportFilter& filter = {},
                           ReportCounts* counts = nullptr);

}  // namespace bank_draft
