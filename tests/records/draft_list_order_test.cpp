#include "records/draft_list_order.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bank_draft {
namespace {

struct Draft {
    std::int64_t id;
    double amount;
    std::string serial, date, payee;
};

// Rows in the query's order (newest first), one payee per draft.
DraftListRows rows_of(const std::vector<Draft>& drafts)
{
    DraftListRows rows;
    for (const Draft& d : drafts)
        rows.add_payee(d.id, d.payee);
    for (const Draft& d : drafts) {
        rows.begin_row(d.id, d.amount, d.id, std::nullopt);
        for (const std::string& text : {d.serial, d.date, d.date, std::string(), d.date, std::string()})
            rows.add_text(text);
    }
    return rows;
}

std::vector<std::int64_t> sorted_ids(const DraftListRows& rows, int column, bool descending,
                                     const std::string& language = "fr")
{
    std::vector<std::int64_t> out;
    for (std::uint32_t r : draft_list_order(rows, column, descending, language))
        out.push_back(rows.id(r));
    return out;
}

// Each column compares what it holds, not its text: a date string or an
// amount sorted as text puts 10/01 before 02/02 and 1,000 before 9.
TEST(DraftListOrder, EachColumnSortsByWhatItHolds)
{
    const DraftListRows rows = rows_of({
        {6, 9.5, "S-10", "soon", "zèbre"},
        {5, 1000, "S-9", "2/2/2025", "Éloi"},
        {4, 0, "s-1", "10/01/2025", "eloi"},
        {3, -42, "S-2", "31/12/2024", "Zoé"},
        {2, 10, "S-3", "", "ange"},
        {1, 9.75, "S-4", "01/03/2025", "Bolt"},
    });
    struct Case {
        int column;
        std::vector<std::int64_t> ascending;
    };
    const Case cases[] = {
        {0, {1, 2, 3, 4, 5, 6}},
        // Real dates by day; then what is not a date, by its text (the empty one first).
        {2, {3, 4, 5, 1, 2, 6}},
        {3, {3, 4, 5, 1, 2, 6}},
        {10, {3, 4, 5, 1, 2, 6}},
        {5, {3, 4, 6, 1, 2, 5}},
        // French collation: case and accents after the letters themselves.
        {4, {2, 1, 4, 5, 6, 3}},
        {1, {4, 6, 3, 2, 1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(sorted_ids(rows, c.column, false), c.ascending);
        const std::vector<std::int64_t> descending(c.ascending.rbegin(), c.ascending.rend());
        EXPECT_EQ(sorted_ids(rows, c.column, true), descending);
    }
}

// Equal keys keep the register's order (newest first) whichever way the
// column is sorted, so that the rows do not jump about on every reload.
TEST(DraftListOrder, EqualKeysKeepTheQueryOrderBothWays)
{
    const DraftListRows rows = rows_of({
        {4, 5, "A", "01/01/2025", "Acme"},
        {3, 7, "B", "1/1/2025", "acme"},
        {2, 5, "C", "02/01/2025", "Bolt"},
        {1, 5, "D", "01/01/2025", "Acme"},
    });
    EXPECT_EQ(sorted_ids(rows, 5, false), (std::vector<std::int64_t>{4, 2, 1, 3}));
    EXPECT_EQ(sorted_ids(rows, 5, true), (std::vector<std::int64_t>{3, 4, 2, 1}));
    EXPECT_EQ(sorted_ids(rows, 2, false), (std::vector<std::int64_t>{4, 3, 1, 2}));
    EXPECT_EQ(sorted_ids(rows, 2, true), (std::vector<std::int64_t>{2, 4, 3, 1}));
    EXPECT_EQ(sorted_ids(rows, 4, false), (std::vector<std::int64_t>{3, 4, 1, 2}));
}

TEST(DraftListOrder, AnEmptyListHasNoOrder) { EXPECT_TRUE(draft_list_order(DraftListRows{}, 5, true, "en").empty()); }

}  // namespace
}  // namespace bank_draft
