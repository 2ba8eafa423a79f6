/*
 * Checks the totals by month, by payee and by status as the text cells a user sees, along with the
 * formatting of sums and the naming of months. Most tests insert drafts, then call table(), which
 * runs the query on a new connection and compares all rows at once, so their order is checked as
 * well. The language set by apply_language decides month names, status texts and number marks; it
 * outlives the call, so it must be set before the rows are read.
 */
#include "app_paths.h"
#include "report_db.h"

#include "reports/month_names.h"
#include "reports/totals.h"
#include "settings.h"

#include <gtest/gtest.h>

namespace bank_draft::testing {
namespace {

using Cells = std::vector<std::vector<std::string>>;

// The currency argument of row_cells is left out, so these rows carry no currency cell.
Cells table(TotalsKind kind)
{
    Connection conn(DB_PATH);
    Cells out;
    for (const auto& row : query_totals(conn, kind))
        out.push_back(row_cells(row, kind));
    return out;
}

using TotalsTest = ReportDbTest;

// Month and year are cut by position from a due date of exactly ten characters: characters 4 and
// 5, and 7 to 10. The drafts to be left out carry 1000, so one slipping in would stand out in a
// sum.
TEST_P(TotalsTest, MonthlyGroupsByTheDueDateCharactersNewestFirst)
{
    add_draft(txt("15/03/2024"), num(100));
    add_draft(txt("01/03/2024"), num(50.5));
    add_draft(txt("15/03/2025"), num(7));      // same month, other year: its own row
    add_draft(txt("5/1/2024"), num(1000));     // 8 characters: left out
    add_draft(txt("15/01/2024 "), num(1000));  // 11 characters: left out
    add_draft({}, num(1000));                  // no due date: left out
    add_draft(txt("2024/01/15"), num(3));      // year first: year "1/15", month "4/"
    // 00 and 13 name no month, so their rows show the two characters as they are.
    add_draft(txt("15/00/2024"), num(1));
    add_draft(txt("15/13/2024"), num(2));
    add_draft(txt("15/ 1/2024"), num(4));  // a blank before the digit still reads as January

    // Rows are sorted by the characters cut out, not by the month they name: within 2024 the order
    // is "13", "03", "00", " 1", a blank sorting below any digit. March 2024 is 100 + 50.5.
    EXPECT_EQ(table(TotalsKind::monthly), (Cells{
                                              {"2025", "March", "7.000"},
                                              {"2024", "13", "2.000"},
                                              {"2024", "March", "150.500"},
                                              {"2024", "00", "1.000"},
                                              {"2024", "January", "4.000"},
                                              {"1/15", "4/", "3.000"},
                                          }));
}

// Dates the program would not write still group exactly as the database's
// own length() and substr() cut them: by characters, and numbers by their text.
TEST_P(TotalsTest, OddDueDatesGroupAsTheDatabaseCutsThem)
{
    // The amounts are powers of two, so each sum tells exactly which drafts it is made of.
    add_draft(txt("15/03/2024"), num(1));
    add_draft(txt("1\xC3\xA9/03/2024"), num(2));  // ten characters in eleven bytes
    add_draft(txt("15/0\xC3\xA9/2024"), num(4));
    add_draft(txt("\xD9\xA1\xD9\xA5/\xD9\xA0\xD9\xA3/\xD9\xA2\xD9\xA0\xD9\xA2\xD9\xA4"), num(8));  // Arabic-Indic digits
    add_draft(txt("15/03/202\xC3\xA9x"), num(16));  // eleven characters: left out
    // Ten digits, cut like any text: month "32", year "2412".
    add_draft(id(1503202412), num(32));
    // Ten characters with the point: month "45", year ".789".
    add_draft(num(123456.789), num(64));
    add_draft(Value{std::string("15/03\0/2024", 11)}, num(128));  // a NUL ends the text for length()
    Connection conn(DB_PATH);
    conn.execute("INSERT INTO drafts (serial, due_date, amount) VALUES ('BD-blob', X'31352F30332F32303234', 256)");

    std::vector<std::vector<std::string>> expected;
    // The expected rows come from the database itself, by the same cuts, filter and order in plain
    // SQL, so the test holds for odd texts without spelling out each result.
    for (const auto& r : conn.query("SELECT CAST(substr(due_date, 7, 4) AS TEXT) AS y, CAST(substr(due_date, 4, 2) AS "
                                    "TEXT) AS m, sum(amount) FROM drafts WHERE length(due_date) = 10 "
                                    "GROUP BY y, m ORDER BY y DESC, m DESC"))
        expected.push_back({value_text(r.at(0)), value_text(r.at(1)), total_text(r.at(2))});
    // Year and month are taken raw from the row, since row_cells would turn "03" into a month name
    // that the SQL above does not give.
    std::vector<std::vector<std::string>> got;
    for (const auto& row : query_totals(conn, TotalsKind::monthly))
        got.push_back({row.year, row.month, total_text(row.total)});
    EXPECT_EQ(got, expected);
    // Two empty lists would be equal too, so the number of groups is fixed: 2024 with "03", 2024
    // with the accented month, the Arabic-Indic date, and the two numbers.
    EXPECT_EQ(got.size(), 5u);
}

TEST_P(TotalsTest, PayeeRowsPutAMissingPayeeFirstAndMergeEqualNames)
{
    auto zeta = add_payee("Zeta");
    auto alpha = add_payee("alpha");
    auto zeta2 = add_payee("Zeta");  // a second payee of the same name shares the row
    auto gone = add_payee("Gone");
    add_draft(txt("10/06/2024"), num(1), id(alpha));
    add_draft(txt("10/06/2024"), num(2), id(zeta));
    add_draft(txt("11/06/2024"), num(3), id(zeta2));
    add_draft(txt("12/06/2024"), num(4), id(gone));
    // Dropped only after its draft was added: the draft stays in the totals, under no payee.
    drop_payee(gone);
    // Ids far apart, and ids an old file may hold that name no payee.
    Connection conn(DB_PATH);
    // An id beyond 32 bits, whose draft must still find its name: the three payees called Zeta
    // give 2 + 3 + 10 = 15.
    conn.execute("INSERT INTO payees (id, payee_name) VALUES (9000000000, 'Zeta')");
    add_draft(txt("13/06/2024"), num(10), id(9000000000));
    if (on_server()) {
        // Its references refuse them: what it holds instead is no payee.
        conn.execute("INSERT INTO drafts (serial, due_date, amount) VALUES ('N1', '13/06/2024', 20), "
                     "('N2', '13/06/2024', 40)");
    } else {
        // SQLite keeps this setting per connection, so it is switched off on the one that runs the
        // INSERT below; otherwise -5 and 'x' would be refused as payees.
        conn.execute("PRAGMA foreign_keys = OFF");
        conn.execute("INSERT INTO drafts (serial, due_date, amount, payee_id) VALUES ('N1', '13/06/2024', 20, -5), "
                     "('N2', '13/06/2024', 40, 'x')");
    }

    // Byte order: upper case before lower case.
    EXPECT_EQ(table(TotalsKind::payee_monthly), (Cells{
                                                    {"2024", "June", "", "64.000"},
                                                    {"2024", "June", "Zeta", "15.000"},
                                                    {"2024", "June", "alpha", "1.000"},
                                                }));
}

// "Active" and "En cours" are one status, 1 + 2 = 3, and "Paid" and "Payée" another, 9 + 10 = 19.
// A missing status is a row of its own and comes first.
TEST_P(TotalsTest, StatusRowsJoinBothLanguagesOfAStatusInTheCurrentOne)
{
    auto p = add_payee("Acme");
    add_draft(txt("10/06/2024"), num(1), id(p), txt("Active"));
    add_draft(txt("11/06/2024"), num(2), id(p), txt("En cours"));
    add_draft(txt("12/06/2024"), num(3), id(p), txt("Waiting"));  // no status of ours: its own row
    add_draft(txt("13/06/2024"), num(8), id(p), {});
    add_draft(txt("14/05/2024"), num(9), id(p), txt("Paid"));
    add_draft(txt("15/05/2024"), num(10), id(p), txt("Pay\u00e9e"));

    struct Case {
        const char* lang;
        Cells expected;
    };
    // The same stored drafts are read in both languages. June stays above May in each, since the
    // order follows the month's digits and not its name.
    const Case cases[] = {
        {"en",
         {{"2024", "June", "Acme", "", "8.000"},
          {"2024", "June", "Acme", "Active", "3.000"},
          {"2024", "June", "Acme", "Waiting", "3.000"},
          {"2024", "May", "Acme", "Paid", "19.000"}}},
        {"fr",
         {{"2024", "Juin", "Acme", "", "8,000"},
          {"2024", "Juin", "Acme", "En cours", "3,000"},
          {"2024", "Juin", "Acme", "Waiting", "3,000"},
          {"2024", "Mai", "Acme", "Pay\u00e9e", "19,000"}}},
    };
    for (const Case& c : cases) {
        apply_language(c.lang);
        EXPECT_EQ(table(TotalsKind::status_monthly), c.expected) << c.lang;
    }
}

// The two August amounts cancel out, and the month still keeps its row with a zero sum. French
// numbers have a decimal comma and no thousands mark.
TEST_P(TotalsTest, FrenchFillUsesFrenchMonthsAndNumbers)
{
    add_draft(txt("10/02/2024"), num(1234.5));
    add_draft(txt("10/08/2024"), num(-1234.5));
    add_draft(txt("10/08/2024"), num(1234.5));
    apply_language("fr");
    EXPECT_EQ(table(TotalsKind::monthly), (Cells{{"2024", "Aout", "0,000"}, {"2024", "Fevrier", "1234,500"}}));
}

TEST(TotalText, ZeroMissingNegativeAndResidues)
{
    struct Case {
        Value sum;
        const char* en;
        const char* fr;
    };
    // Sums are rounded to three decimals, and one that rounds to zero must not keep its minus:
    // -0.0004 gives "0.000", while -0.0006 gives "-0.001". In doubles 0.1 + 0.2 - 0.3 is not quite
    // zero.
    const Case cases[] = {
        {Value{}, "0.000", "0,000"},
        {Value{0.0}, "0.000", "0,000"},
        {Value{-0.0}, "0.000", "0,000"},
        {Value{-1234.5}, "-1,234.500", "-1234,500"},
        {Value{1234567.891}, "1,234,567.891", "1234567,891"},
        {Value{0.1 + 0.2 - 0.3}, "0.000", "0,000"},
        {Value{-0.3 + 0.1 + 0.2}, "0.000", "0,000"},  // a residue below zero
        {Value{-0.0004}, "0.000", "0,000"},
        {Value{-0.0006}, "-0.001", "-0,001"},
    };
    for (const auto& c : cases) {
        // Set anew for each case, because the French half of the previous one is still in force.
        apply_language("en");
        EXPECT_EQ(total_text(c.sum), c.en) << value_text(c.sum);
        apply_language("fr");
        EXPECT_EQ(total_text(c.sum), c.fr) << value_text(c.sum);
    }
    // Puts English back for whatever runs next in this process.
    apply_language("en");
}

TEST(MonthLabel, ReadsTheTwoCharactersAsAWholeNumber)
{
    struct Case {
        const char* chars;
        const char* en;
        const char* fr;
    };
    // A name is given only when both characters together read as a number from 1 to 12; blanks
    // around the digit and a plus sign are allowed. Anything else comes back unchanged: "-1" and
    // "13" are out of range, and "4/" is not a number as a whole.
    const Case cases[] = {
        {"01", "January", "Janvier"},
        {" 1", "January", "Janvier"},
        {"1 ", "January", "Janvier"},
        {"+9", "September", "Septembre"},
        {"12", "December", "Decembre"},
        {"08", "August", "Aout"},
        {"00", "00", "00"},
        {"13", "13", "13"},
        {"-1", "-1", "-1"},
        {"4/", "4/", "4/"},
        {"ab", "ab", "ab"},
        {"  ", "  ", "  "},
        {"\u0661\u0662", "December", "Decembre"},  // Arabic-Indic digits
        {"\u00A07", "July", "Juillet"},            // a no-break space before the digit
        {"1\u00BD", "1\u00BD", "1\u00BD"},         // a fraction is not a digit
    };
    // month_label takes the language as an argument, so the language in force plays no part here.
    for (const auto& c : cases) {
        EXPECT_EQ(month_label(c.chars, "en"), c.en) << '"' << c.chars << '"';
        EXPECT_EQ(month_label(c.chars, "fr"), c.fr) << '"' << c.chars << '"';
    }
    apply_language("en");
}

// Only the TEST_P tests need this; the two plain TESTs above open no register and run once.
VELMORA_REPORTS_ON_BOTH_STORES(TotalsTest);

}  // namespace
}  // namespace bank_draft::testing
