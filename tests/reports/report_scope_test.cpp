// Which drafts the totals and charts count: cancelled ones left out on
// request, and amounts of different currencies never added together.
#include "app_paths.h"
#include "report_db.h"

#include "reports/chart_data.h"
#include "reports/report_scope.h"
#include "reports/totals.h"

#include <gtest/gtest.h>

namespace bank_draft::testing {
namespace {

using Cells = std::vector<std::vector<std::string>>;

// Each check goes through a connection opened after the drafts were written, and the amounts in a
// test are chosen so that a sum shows which drafts went into it.
class ReportScopeTest : public ReportDbTest {
protected:
    // The currency is written by a separate UPDATE once the drawer exists. It comes as a Value, so
    // a test can bind a blank text as well as a code; the id returned is what add_draft takes as
    // its last argument.
    std::int64_t add_drawer_in(const std::string& name, const Value& currency)
    {
        const auto drawer = add_drawer(name);
        Connection conn(DB_PATH);
        conn.execute("UPDATE drawers SET currency = ? WHERE id = ?", {currency, id(drawer)});
        return drawer;
    }

    // Whether the currency column is shown is decided from the whole result, not row by row, so
    // the rows of one table all have the same number of cells: three for a monthly total in one
    // currency, four in several.
    static Cells table(TotalsKind kind, const ReportFilter& filter = {})
    {
        Connection conn(DB_PATH);
        const auto rows = query_totals(conn, kind, filter);
        Cells out;
        for (const auto& row : rows)
            out.push_back(row_cells(row, kind, rows_by_currency(rows)));
        return out;
    }
};

// All five drafts add up to 100 + 20 + 3 + 4 + 5 = 132; without the English and the French
// cancelled text, 20 and 3, the sum is 109.
TEST_P(ReportScopeTest, CancelledDraftsInEitherLanguageAreLeftOutOnRequest)
{
    const auto acme = add_payee("Acme");
    add_draft(txt("10/03/2024"), num(100), id(acme), txt("Active"));
    add_draft(txt("10/03/2024"), num(20), id(acme), txt("Cancelled"));
    add_draft(txt("10/03/2024"), num(3), id(acme), txt("Annul\u00e9e"));
    add_draft(txt("10/03/2024"), num(4), id(acme), {});                // no status: kept
    add_draft(txt("10/03/2024"), num(5), id(acme), txt("cancelled"));  // not the program's text: kept

    const ReportFilter without{true, std::nullopt};
    EXPECT_EQ(table(TotalsKind::monthly), (Cells{{"2024", "March", "132.000"}}));
    EXPECT_EQ(table(TotalsKind::monthly, without), (Cells{{"2024", "March", "109.000"}}));
    // Within a month and payee the missing status comes first, then the texts in byte order, so
    // "Active" stands before the lower-case "cancelled".
    EXPECT_EQ(table(TotalsKind::status_monthly, without), (Cells{{"2024", "March", "Acme", "", "4.000"},
                                                                 {"2024", "March", "Acme", "Active", "100.000"},
                                                                 {"2024", "March", "Acme", "cancelled", "5.000"}}));

    Connection conn(DB_PATH);
    EXPECT_EQ(query_payee_chart(conn, without), (std::vector<LabelledSum>{{"Acme", 109}}));
    // Each share holds the status, the number of drafts and their sum. A missing status is nullopt
    // here, where the table above shows an empty cell.
    EXPECT_EQ(query_status_pie(conn, without),
              (std::vector<StatusShare>{{std::nullopt, 1, 4}, {"Active", 1, 100}, {"cancelled", 1, 5}}));
    // In French the same two texts are the cancelled ones.
    apply_language("fr");
    // The label is the two month characters of the due date and not a month name, so switching to
    // French leaves it at "03".
    EXPECT_EQ(query_monthly_chart(conn, without), (std::vector<LabelledSum>{{"03", 109}}));
}

TEST_P(ReportScopeTest, SeveralCurrenciesAreSummedApart)
{
    const auto acme = add_payee("Acme");
    const auto tnd = add_drawer_in("Tunis", txt("TND"));
    const auto eur = add_drawer_in("Paris", txt("EUR"));
    const auto blank = add_drawer_in("Blank", txt(""));  // counts in the default TND
    add_draft(txt("10/03/2024"), num(100), id(acme), txt("Active"), id(tnd));
    add_draft(txt("10/03/2024"), num(7), id(acme), txt("Active"), id(blank));
    add_draft(txt("10/03/2024"), num(50), id(acme), txt("Active"), id(eur));
    add_draft(txt("10/04/2024"), num(1), id(acme), txt("Paid"), id(eur));

    // The blank drawer's 7 joins the 100 in TND to make 107, while the 50 in EUR of the same month
    // keeps its own row. Months run newest first, currencies by their code.
    EXPECT_EQ(table(TotalsKind::monthly), (Cells{{"2024", "April", "EUR", "1.000"},
                                                 {"2024", "March", "EUR", "50.000"},
                                                 {"2024", "March", "TND", "107.000"}}));
    EXPECT_EQ(table(TotalsKind::status_monthly), (Cells{{"2024", "April", "Acme", "Paid", "EUR", "1.000"},
                                                        {"2024", "March", "Acme", "Active", "EUR", "50.000"},
                                                        {"2024", "March", "Acme", "Active", "TND", "107.000"}}));
    // With the currency shown, its column follows year, month and payee, hence index 3.
    EXPECT_EQ(totals_columns(TotalsKind::payee_monthly, true).at(3).heading_key, "hdr_currency");

    // A chart shows one currency at a time.
    Connection conn(DB_PATH);
    EXPECT_EQ(draft_currencies(conn), (std::vector<std::string>{"EUR", "TND"}));
    // Unlike the totals, the chart runs from the oldest month to the newest.
    EXPECT_EQ(query_monthly_chart(conn, {false, "EUR"}), (std::vector<LabelledSum>{{"03", 50}, {"04", 1}}));
    EXPECT_EQ(query_payee_chart(conn, {false, "TND"}), (std::vector<LabelledSum>{{"Acme", 107}}));
}

// The EUR drawer has no draft, so the table keeps its four columns without a currency, and the
// draft without a drawer adds to the TND one: 100 + 5 = 105.
TEST_P(ReportScopeTest, OneCurrencyInUseChangesNothing)
{
    const auto acme = add_payee("Acme");
    const auto tnd = add_drawer_in("Tunis", txt("TND"));
    add_drawer_in("Paris", txt("EUR"));  // a drawer of another currency that no draft names
    add_draft(txt("10/03/2024"), num(100), id(acme), txt("Active"), id(tnd));
    add_draft(txt("10/03/2024"), num(5), id(acme), txt("Active"));  // no drawer: the default TND

    EXPECT_EQ(table(TotalsKind::payee_monthly), (Cells{{"2024", "March", "Acme", "105.000"}}));
    Connection conn(DB_PATH);
    // No draft refers to this drawer, so it can be deleted. That leaves TND alone, and a single
    // currency gives an empty list, not a list of one.
    conn.execute("DELETE FROM drawers WHERE currency = 'EUR'");
    EXPECT_TRUE(draft_currencies(conn).empty());  // nothing to choose from
}

VELMORA_REPORTS_ON_BOTH_STORES(ReportScopeTest);

}  // namespace
}  // namespace bank_draft::testing
