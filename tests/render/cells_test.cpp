/*
 * Checks how a text is spread over a row of equal-width boxes and how wide such a row is. A table
 * of cases drives one parameterized test, which calls place_in_cells and compares the fit flag,
 * the character count and each placed character with its box index and centre. A plain test then
 * checks the row's full width and the centres of single boxes. Distances are in millimetres from
 * the row's left edge, and box indexes start at 0.
 */
#include "render/cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bank_draft {
namespace {

// The braces hand the values to CellSpec by position, so the order here must follow the one
// CellSpec expects.
CellSpec row(int count, double pitch, std::vector<int> groups = {}, double gap = 0.0,
             CellSpec::Align align = CellSpec::Align::left, std::string skip = {})
{
    return {count, pitch, std::move(groups), gap, align, std::move(skip)};
}

struct Placed {
    std::string text;
    int cell;
    // Half a box past the box's left edge, plus one gap for each group that ends before it. Box 2
    // at a 4 mm pitch behind a group of two with a 1.5 mm gap gives 2.5 * 4 + 1.5 = 11.5.
    double centre_mm;
};

struct CellCase {
    const char* name;
    std::string text;
    CellSpec cells;
    bool fits;
    // Counted after skipped characters are dropped, and also when the text does not fit: "abcd" in
    // three boxes expects 4 with nothing placed.
    std::size_t chars;
    std::vector<Placed> placed;
};

void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

class CellPlacementTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellPlacementTest, EachCharacterLandsInItsCell)
{
    const CellCase& c = GetParam();
    const CellFit fit = place_in_cells(c.text, c.cells);
    EXPECT_EQ(fit.fits, c.fits);
    EXPECT_EQ(fit.chars, c.chars);
    // Fatal on purpose, since the loop indexes fit.placed by the expected size.
    ASSERT_EQ(fit.placed.size(), c.placed.size());
    for (std::size_t i = 0; i < c.placed.size(); ++i) {
        EXPECT_EQ(fit.placed[i].text, c.placed[i].text) << i;
        EXPECT_EQ(fit.placed[i].cell, c.placed[i].cell) << i;
        EXPECT_NEAR(fit.placed[i].centre_mm, c.placed[i].centre_mm, 1e-9) << i;
    }
}

using A = CellSpec::Align;

// The last argument takes the test name from the case, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, CellPlacementTest,
    ::testing::Values(
        CellCase{"left_from_the_first_cell", "12", row(4, 5.0), true, 2, {{"1", 0, 2.5}, {"2", 1, 7.5}}},
        CellCase{"right_ends_in_the_last_cell", "12", row(4, 5.0, {}, 0, A::right), true, 2,
                 {{"1", 2, 12.5}, {"2", 3, 17.5}}},
        // Bank 2, branch 3: the third character is past one 1.5 mm gap.
        CellCase{"groups_add_their_gap", "12345", row(5, 4.0, {2, 3}, 1.5), true, 5,
                 {{"1", 0, 2.0}, {"2", 1, 6.0}, {"3", 2, 11.5}, {"4", 3, 15.5}, {"5", 4, 19.5}}},
        CellCase{"right_aligned_in_groups", "789", row(5, 4.0, {2, 3}, 1.5, A::right), true, 3,
                 {{"7", 2, 11.5}, {"8", 3, 15.5}, {"9", 4, 19.5}}},
        CellCase{"skipped_characters_take_no_cell", "15/03/2027", row(8, 4.0, {}, 0, A::left, "/"), true, 8,
                 {{"1", 0, 2},
                  {"5", 1, 6},
                  {"0", 2, 10},
                  {"3", 3, 14},
                  {"2", 4, 18},
                  {"0", 5, 22},
                  {"2", 6, 26},
                  {"7", 7, 30}}},
        CellCase{"exactly_full", "abc", row(3, 3.0), true, 3, {{"a", 0, 1.5}, {"b", 1, 4.5}, {"c", 2, 7.5}}},
        CellCase{"one_too_many_places_nothing", "abcd", row(3, 3.0), false, 4, {}},
        CellCase{"one_too_many_right_aligned", "1234", row(3, 3.0, {}, 0, A::right), false, 4, {}},
        CellCase{"empty_text_places_nothing", "", row(3, 3.0), true, 0, {}},
        CellCase{"only_skipped_characters", "//", row(3, 3.0, {}, 0, A::left, "/"), true, 0, {}},
        // An accent written as its own code point stays with its letter.
        CellCase{"combined_accent_is_one_character", "e\u0301t\u00e9", row(3, 2.0), true, 3,
                 {{"e\u0301", 0, 1.0}, {"t", 1, 3.0}, {"\u00e9", 2, 5.0}}},
        // Hebrew letters then digits: stored order, the digits still 1 then 2.
        CellCase{"mixed_direction_keeps_logical_order", "\u05d0\u05d1 12", row(5, 2.0, {}, 0, A::left, " "), true, 4,
                 {{"\u05d0", 0, 1.0}, {"\u05d1", 1, 3.0}, {"1", 2, 5.0}, {"2", 3, 7.0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CellRowTest, WidthSpansEveryCellAndGap)
{
    // The account number's boxes: 2, 3, 13 and 2 at 4 mm, 2 mm between groups.
    const CellSpec account = row(20, 4.0, {2, 3, 13, 2}, 2.0);
    // Four groups have three gaps between them: 80 + 6 = 86 mm, with no gap after the last.
    EXPECT_DOUBLE_EQ(cells_width_mm(account), 20 * 4.0 + 3 * 2.0);
    EXPECT_DOUBLE_EQ(cell_centre_mm(account, 19), 19.5 * 4.0 + 3 * 2.0);
    // Box 5 opens the third group (2 + 3 boxes lie before it), so two gaps count: 22 + 4 = 26 mm.
    EXPECT_DOUBLE_EQ(cell_centre_mm(account, 5), 5.5 * 4.0 + 2 * 2.0);
}

}  // namespace
}  // namespace bank_draft
