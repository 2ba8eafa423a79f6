#pragma once

#include "reports/report_parts.h"
#include "reports/report_scope.h"
#include "store/value.h"

#include <string>
#include <string_view>
#include <vector>

namespace bank_draft {

class Connection;

// The three totals tables, in the order of their tabs.
enum class TotalsKind { monthly, payee_monthly, status_monthly };

enum class CellAlign { left, center, right };

struct TotalsColumn {
    std::string_view id;           // "year", "month", "payee", "status", "total"
    std::string_view heading_key;  // catalogue key of the heading
    int width;
    int min_width;
    CellAlign align;
};

// The columns of one table, left to right; with `currency`, a currency
// column stands before the total.
const std::vector<TotalsColumn>& totals_columns(TotalsKind kind, bool currency = false);

// One group as the database returns it. Year and month are the characters at
// their fixed places in a 10-character due date; payee and status have no
// value when the draft's payee is gone or its status is missing.
struct TotalsRow {
    std::string year;
    std::string month;
    Value payee;
    Value status;
    Value total;  // the sum; a missing amount counts as 0
    // The drafts' currency when the register holds more than one, so that
    // amounts of different currencies are never added; else no value.
    Value currency;
};

// True when the rows are kept apart by currency.
bool rows_by_currency(const std::vector<TotalsRow>& rows);

// Sums the amounts of the drafts with a 10-character due date that `filter`
// keeps, grouped for `kind` (payees by name) and by currency when the drafts
// are in several, newest month first, then payee, status and currency in
// byte order with a missing one first. A draft whose amount is not a finite
// number is left out and counted in `counts`.
std::vector<TotalsRow> query_totals(Connection& conn, TotalsKind kind, const ReportFilter& filter = {},
                                    ReportCounts* counts = nullptr);
// The same off the GUI thread, over connections of its own (see ReportSource).
std::vector<TotalsRow> query_totals(const ReportSource& source, TotalsKind kind, const ReportFilter& filter = {},
                                    ReportCounts* counts = nullptr);

// The text of one cell, in the current language. The tables build their
// texts as the rows come into view: tens of thousands of rows are shown a
// screenful at a time.
std::string totals_cell(const TotalsRow& row, TotalsKind kind, std::size_t column, bool currency = false);

// A total in the three-decimal display form; a zero or missing sum is 0.000.
std::string total_text(const Value& sum);

}  // namespace bank_draft
