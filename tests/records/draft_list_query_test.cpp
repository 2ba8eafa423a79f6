#include "app_paths.h"
#include "records/draft_list_query.h"

#include "settings.h"
#include "store/database.h"
#include "support/register_stores.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace bank_draft {
namespace {

using testing::StoreTest;

std::vector<std::int64_t> ids(const DraftListRows& rows)
{
    std::vector<std::int64_t> out;
    for (std::size_t i = 0; i < rows.size(); ++i)
        out.push_back(rows.id(i));
    return out;
}

std::vector<std::string> cells(const DraftListRows& rows, std::size_t row)
{
    std::vector<std::string> out;
    for (std::size_t c = 0; c < kDraftListCells; ++c)
        out.push_back(rows.text(row, static_cast<DraftListCell>(c)));
    return out;
}

// Two payees, two drawers and five drafts that each match the search through
// one field only; draft 5 has a payee and drawer that no longer exist (on a
// server, which keeps every reference, none).
class DraftListQueryTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        apply_language("en");
        Connection conn(DB_PATH);
        conn.execute("INSERT INTO payees (id, payee_name) VALUES (1, 'Acme Trading'), (2, 'Élan Sud')");
        conn.execute(
            "INSERT INTO drawers (id, drawer_name, bank_name, currency) VALUES "
            "(1, 'Ben Salah', 'Banque Zitouna', 'TND'), (2, 'Mejri', 'Attijari', 'EUR')");
        const char* insert =
            "INSERT INTO drafts (id, serial, date, payee_id, drawer_id, amount, due_date, invoice_date, "
            "invoice_number, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
        conn.execute(insert, {std::int64_t{1}, "S-001", "01/02/2025", std::int64_t{1}, std::int64_t{1}, 1234.5,
                              "15/03/2025", "28/01/2025", "F-77", "Paid"});
        conn.execute(insert, {std::int64_t{2}, "S-2024-9", "02/02/2025", std::int64_t{2}, std::int64_t{2}, 0.0,
                              "15/04/2026", Value{}, Value{}, "Active"});
        conn.execute(insert, {std::int64_t{3}, Value{}, Value{}, std::int64_t{2}, std::int64_t{1}, -42.0, Value{},
                              Value{}, "INV/2025/3", "Expired"});
        conn.execute(insert, {std::int64_t{4}, "S-004", "04/02/2025", std::int64_t{1}, std::int64_t{2}, Value{},
                              "30/06/2027", Value{}, Value{}, "Cancelled"});
        const std::int64_t gone = 99;
        if (on_server()) {
            conn.execute(insert, {std::int64_t{5}, Value{}, "05/02/2025", Value{}, Value{}, 7.0, Value{}, Value{},
                                  Value{}, "Paid"});
            return;
        }
        conn.execute("PRAGMA foreign_keys = OFF");
        conn.execute(insert,
                     {std::int64_t{5}, Value{}, "05/02/2025", gone, gone, 7.0, Value{}, Value{}, Value{}, "Paid"});
    }
};

TEST_P(DraftListQueryTest, ListsEveryDraftNewestFirstWithDisplayTexts)
{
    const auto rows = load_draft_list(DB_PATH, "");
    ASSERT_EQ(ids(rows), (std::vector<std::int64_t>{5, 4, 3, 2, 1}));

    using Cells = std::vector<std::string>;
    EXPECT_EQ(cells(rows, 4), (Cells{"S-001", "01/02/2025", "15/03/2025", "Acme Trading", "1,234.500", "TND",
                                     "Banque Zitouna", "Ben Salah", "F-77", "28/01/2025", "Paid", ""}));
    // Zero and null amounts show empty; a negative keeps its sign; nulls are empty.
    EXPECT_EQ(rows.text(3, kAmount), "");
    EXPECT_EQ(rows.text(1, kAmount), "");
    EXPECT_EQ(rows.text(2, kAmount), "-42.000");
    EXPECT_EQ(rows.text(2, kSerial), "");
    EXPECT_EQ(rows.text(2, kDueDate), "");
    // A payee or drawer that is gone leaves its cells empty; the draft stays listed.
    EXPECT_EQ(cells(rows, 0), (Cells{"", "05/02/2025", "", "", "7.000", "", "", "", "", "", "Paid", ""}));
}

// The mark is for a sheet the user confirmed good: not for one only sent,
// printed, failed or spoiled, nor for another draft's; it follows the language.
TEST_P(DraftListQueryTest, OnlyADraftWithASheetConfirmedGoodIsMarked)
{
    Connection conn(DB_PATH);
    const char* sheet = "INSERT INTO print_history (draft_id, state) VALUES (?, ?)";
    for (const char* state : {"sent", "printed", "failed", "spoiled"})
        conn.execute(sheet, {std::int64_t{2}, std::string(state)});
    conn.execute(sheet, {std::int64_t{4}, std::string("spoiled")});
    conn.execute(sheet, {std::int64_t{4}, std::string("good")});
    conn.execute(sheet, {std::int64_t{4}, std::string("good")});
    conn.execute(sheet, {std::int64_t{77}, std::string("good")});  // a deleted draft lists nothing
    for (const auto& [lang, mark] : {std::pair{"en", "Yes"}, std::pair{"fr", "Oui"}}) {
        apply_language(lang);
        const auto rows = load_draft_list(DB_PATH, "");
        ASSERT_EQ(ids(rows), (std::vector<std::int64_t>{5, 4, 3, 2, 1})) << lang;
        std::vector<std::string> marks;
        for (std::size_t r = 0; r < rows.size(); ++r)
            marks.push_back(rows.text(r, kGoodPrint));
        EXPECT_EQ(marks, (std::vector<std::string>{"", mark, "", "", ""})) << lang;
    }
}

TEST_P(DraftListQueryTest, AmountFollowsTheLanguage)
{
    apply_language("fr");
    const auto rows = load_draft_list(DB_PATH, "");
    EXPECT_EQ(rows.text(4, kAmount), "1234,500");
    EXPECT_EQ(rows.text(2, kAmount), "-42,000");
}

TEST_P(DraftListQueryTest, StatusShowsInTheCurrentLanguageWhicheverLanguageStoredIt)
{
    Connection conn(DB_PATH);
    conn.execute("UPDATE drafts SET status = 'En cours' WHERE id = 1");
    conn.execute("UPDATE drafts SET status = 'Pay\u00e9e' WHERE id = 2");
    conn.execute("UPDATE drafts SET status = 'On hold' WHERE id = 3");  // not a known status: as stored
    // Rows by id 1..5: stored En cours, Payée, On hold, Cancelled, Paid.
    const struct {
        const char* lang;
        std::vector<std::string> shown;
    } cases[] = {
        {"en", {"Active", "Paid", "On hold", "Cancelled", "Paid"}},
        {"fr", {"En cours", "Pay\u00e9e", "On hold", "Annul\u00e9e", "Pay\u00e9e"}},
    };
    for (const auto& c : cases) {
        apply_language(c.lang);
        const auto rows = load_draft_list(DB_PATH, "");
        for (std::size_t i = 0; i < c.shown.size(); ++i)
            EXPECT_EQ(rows.text(*rows.find(static_cast<std::int64_t>(i + 1)), kStatus), c.shown[i])
                << c.lang << " draft " << i + 1;
    }
    apply_language("en");
    // Stored as it was.
    EXPECT_EQ(value_text(conn.query("SELECT status FROM drafts WHERE id = 1")[0][0]), "En cours");
}

TEST_P(DraftListQueryTest, SearchMatchesTheSevenFieldsOnly)
{
    struct Case {
        const char* search;
        std::vector<std::int64_t> expected;
    };
    const Case cases[] = {
        {"   ", {5, 4, 3, 2, 1}},  // blanks only: everything
        {"acme", {4, 1}},          // payee name, ASCII case ignored
        {"  Acme  ", {4, 1}},      // trimmed before matching
        {"zitouna", {3, 1}},       // bank
        {"mejri", {4, 2}},         // drawer
        {"S-00", {4, 1}},          // serial
        {"INV/", {3}},             // invoice number
        {"/2025", {3, 1}},         // due date, and the invoice number holding it
        {"2024", {2}},             // serial only (the dates say 2025)
        {"Paid", {}},              // status is not searched
        {"1234", {}},              // nor the amount
        {"28/01", {}},             // nor the invoice date
        {"05/02/2025", {}},        // nor the date
        {"élan", {}},              // LIKE folds ASCII letters only: "Élan" differs
        {"Élan", {3, 2}},
        {"%", {4, 3, 2, 1}},  // "%" keeps its meaning: any value present
        {"S_00", {4, 1}},     // "_" is any one character
        {"' OR 1=1 --", {}},  // bound, never spliced into the statement
        {"s\\00", {}},      // a backslash escapes nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(load_draft_list(DB_PATH, c.search)), c.expected) << "search: " << c.search;
}

TEST_P(DraftListQueryTest, ValuesStoredWithAnotherTypeShowAsText)
{
    if (on_server())
        GTEST_SKIP() << "a server keeps each value in its column's type";
    Connection conn(DB_PATH);
    conn.execute("DELETE FROM drafts");
    conn.execute(
        "INSERT INTO drafts (id, serial, payee_id, drawer_id, amount, invoice_number, status) VALUES "
        "(1, 77, 1, 1, '12.5', 3.5, 'Active'), (2, 'S-2', 1, 1, 'abc', '', X'414243')");
    const auto rows = load_draft_list(DB_PATH, "");
    ASSERT_EQ(ids(rows), (std::vector<std::int64_t>{2, 1}));
    EXPECT_EQ(rows.text(1, kSerial), "77");
    EXPECT_EQ(rows.text(1, kInvoiceNumber), "3.5");
    EXPECT_EQ(rows.text(1, kAmount), "12.500");
    EXPECT_EQ(rows.text(0, kAmount), "invalid amount") << "an amount that is no number says so";
    EXPECT_TRUE(std::isnan(rows.amount(0)));
    EXPECT_EQ(rows.text(0, kStatus), "ABC");
    EXPECT_EQ(rows.find(1), 1u);
    EXPECT_EQ(rows.find(9), std::nullopt);
}

TEST_P(DraftListQueryTest, EmptyDatabaseGivesNoRows)
{
    Connection conn(DB_PATH);
    conn.execute("DELETE FROM drafts");
    EXPECT_TRUE(load_draft_list(DB_PATH, "").empty());
    EXPECT_TRUE(load_draft_list(DB_PATH, "a").empty());
}

INSTANTIATE_TEST_SUITE_P(Stores, DraftListQueryTest, testing::both_stores(), testing::store_name);

}  // namespace
}  // namespace bank_draft
