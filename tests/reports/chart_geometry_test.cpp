/*
 * Checks the coordinates, colours and texts of the chart drawings without a window or a database.
 * Each drawing function takes a canvas size and grouped rows and returns a Drawing, a flat list of
 * items in painting order; the helpers pick items out by type or text. On an 800 x 500 canvas the
 * plot runs from x = 80 to 770 and from y = 50 down to 420, and most expected numbers derive from
 * that 690 x 370 area. Positions are often rounded down to whole pixels, so the tests compare them
 * exactly where they can.
 */
#include "reports/chart_geometry.h"
#include "settings.h"
#include "translations.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bank_draft {
namespace {

using chart_parts::floor_div;

// Keeps the painting order, so an index into the result tells which bar, line or label was drawn
// when.
template <class T>
std::vector<T> items_of(const Drawing& d)
{
    std::vector<T> out;
    for (const auto& item : d.items)
        if (auto* p = std::get_if<T>(&item))
            out.push_back(*p);
    return out;
}

std::vector<RectItem> rects(const Drawing& d) { return items_of<RectItem>(d); }
std::vector<TextItem> texts(const Drawing& d) { return items_of<TextItem>(d); }

// Returns the first item with exactly this text, or null. The pointer leads into the given
// Drawing, which must therefore outlive it and be held in a variable, not passed as a temporary,
// when the result is read later.
const TextItem* find_text(const Drawing& d, const std::string& text)
{
    for (const auto& item : d.items)
        if (auto* p = std::get_if<TextItem>(&item); p && p->text == text)
            return p;
    return nullptr;
}

// Sums grow by 100 a year from 2020, so the last bar is the tallest: years(6) ends with 2025 at
// 600.
std::vector<LabelledSum> years(int n)
{
    std::vector<LabelledSum> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({std::to_string(2020 + i), 100.0 * (i + 1)});
    return rows;
}

// The language is shared by the whole process and decides number formats and titles. Setting it
// before and after each test keeps a French test from changing the next one.
class ChartGeometryTest : public ::testing::Test {
protected:
    void SetUp() override { apply_language("en"); }
    void TearDown() override { apply_language("en"); }
};

// Plain C++ division cuts toward zero and would give -3 for -7 / 2. The layout needs -4, since
// plots narrower than their bars, or smaller than their margins, lead to negative numerators.
TEST_F(ChartGeometryTest, FloorDivisionRoundsDownForNegativesToo)
{
    EXPECT_EQ(floor_div(7, 2), 3);
    EXPECT_EQ(floor_div(-188, 2), -94);
    EXPECT_EQ(floor_div(-7, 2), -4);
    EXPECT_EQ(floor_div(-30, 12), -3);
    EXPECT_EQ(floor_div(7, -2), -4);
}

// Bars take an equal share of the plot but at most 100 pixels, with a third of that as gap. Three
// bars need 3 * 100 + 2 * 33 = 366, so they start at 80 + (690 - 366) / 2 = 242. Seven need 7 * 98
// + 6 * 32 = 878, and 80 + (690 - 878) / 2 = -14.
TEST_F(ChartGeometryTest, YearlyBarsAreCentredOrOverflowTheirPlot)
{
    struct Case {
        int n;
        double first_x1, last_x2, bar_w;
    };
    // 800 pixels: chart_w 690. Three years: bar_w 100, gap 33, start_x 242.
    // Seven: bar_w 98, gap 32, start_x -14, wider than the plot on both sides.
    const Case cases[] = {{3, 242, 608, 100}, {7, -14, -14 + 6 * 130 + 98, 98}, {1, 375, 475, 100}};
    for (const auto& c : cases) {
        auto bars = rects(yearly_bar_drawing(800, 500, years(c.n)));
        ASSERT_EQ(bars.size(), std::size_t(c.n));
        EXPECT_EQ(bars.front().x1, c.first_x1) << c.n;
        EXPECT_EQ(bars.back().x2, c.last_x2) << c.n;
        EXPECT_EQ(bars.front().x2 - bars.front().x1, c.bar_w) << c.n;
    }
    // Three years sit symmetric about the plot's centre (80 + 345 = 425).
    auto bars = rects(yearly_bar_drawing(800, 500, years(3)));
    EXPECT_EQ(bars.front().x1 + bars.back().x2, 2 * 425);
}

TEST_F(ChartGeometryTest, YearlyBarHeightsLabelsAndColours)
{
    auto d = yearly_bar_drawing(800, 500, years(6));
    auto bars = rects(d);
    // The tallest bar fills the plot height (370) from the axis at y = 420.
    EXPECT_EQ(bars[5].y1, 50);
    EXPECT_EQ(bars[5].y2, 420);
    // 2020 has 100 of the largest 600, a sixth of the plot height.
    EXPECT_DOUBLE_EQ(bars[0].y1, 420 - 370.0 / 6);
    EXPECT_EQ(bars[0].fill, "#2E75B6");
    EXPECT_EQ(bars[5].fill, "#2E75B6");  // colours repeat after five
    EXPECT_EQ(bars[0].outline, "white");
    const TextItem* year = find_text(d, "2020");
    ASSERT_TRUE(year);
    EXPECT_EQ(year->anchor, "n");
    EXPECT_EQ(year->y, 428);
    EXPECT_EQ(year->font, (ChartFont{"Segoe UI", 9, true}));
    const TextItem* value = find_text(d, "600.00");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->anchor, "s");
    // The value stands 5 pixels above the top of its bar at 50, just as the year stands 8 below
    // the axis.
    EXPECT_EQ(value->y, 45);
}

// All twelve months get a slot, with or without a row. A slot is 690 / 12 = 57 pixels wide and
// leaves a quarter, 14, free on both sides, so January's bar runs from 80 + 14 = 94 to 80 + 57 -
// 14 = 123. The two 9999 rows must not touch the scale either: 400 still fills the plot.
TEST_F(ChartGeometryTest, MonthlyBarsOnAFixedGrid)
{
    std::vector<LabelledSum> rows{{"01", 400}, {"12", 100}, {"13", 9999}, {" 1", 9999}};
    auto d = monthly_bar_drawing(800, 500, rows);
    // Axes first: the vertical one, then the horizontal one.
    ASSERT_TRUE(std::holds_alternative<LineItem>(d.items[0]));
    EXPECT_EQ(std::get<LineItem>(d.items[0]), (LineItem{80, 50, 80, 420, "#666", 1, {}}));
    EXPECT_EQ(std::get<LineItem>(d.items[1]), (LineItem{80, 420, 770, 420, "#666", 1, {}}));
    // chart_w 690: bar_w 57, gap 14. Months 13 and " 1" are not months of this chart.
    auto bars = rects(d);
    ASSERT_EQ(bars.size(), 12u);
    EXPECT_EQ(bars[0], (RectItem{94, 50, 123, 420, "#4472C4", "white", 1}));
    EXPECT_EQ(bars[11].x1, 80 + 11 * 57 + 14);
    EXPECT_EQ(bars[11].y1, 420 - 370 / 4.0);
    EXPECT_EQ(bars[5].y1, 420);  // a month without drafts has no height
    const TextItem* jan = find_text(d, "Jan");
    ASSERT_TRUE(jan);
    EXPECT_EQ(*jan, (TextItem{108, 428, "Jan", "n", {"Segoe UI", 8, false}, "#333", 45}));
    EXPECT_TRUE(find_text(d, "400.00"));
    EXPECT_TRUE(find_text(d, "0.00"));
    // The title comes last.
    EXPECT_EQ(std::get<TextItem>(d.items.back()),
              (TextItem{400, 25, t("chart_monthly"), "center", {"Segoe UI", 13, true}, "#333", 0}));
}

TEST_F(ChartGeometryTest, ZeroTotalsScaleToOneWithEvenRoundedGridLabels)
{
    auto d = monthly_bar_drawing(800, 500, {{"03", 0.0}});
    std::vector<std::string> labels;
    std::vector<double> ys;
    // Among the texts of this chart the grid labels are told apart by their colour.
    for (const auto& t : texts(d))
        if (t.color == "#666") {
            labels.push_back(t.text);
            ys.push_back(t.y);
            EXPECT_EQ(t.anchor, "e");
            EXPECT_EQ(t.x, 75);
        }
    EXPECT_EQ(labels, (std::vector<std::string>{"0", "0", "0", "1", "1"}));
    EXPECT_EQ(ys, (std::vector<double>{420, 327.5, 235, 142.5, 50}));
    for (const auto& r : rects(d))
        EXPECT_EQ(r.y1, r.y2);
    auto grid = items_of<LineItem>(d);
    // Two axes and five grid lines, so index 2 is the first grid line.
    ASSERT_EQ(grid.size(), 7u);
    EXPECT_EQ(grid[2].dash, (std::vector<double>{2, 4}));
    EXPECT_EQ(grid[2].color, "#E8E8E8");
}

// Lengths scale by the largest sum, 200, so -100 gives half the plot in the other direction: 370 /
// 2 = 185 down or 690 / 2 = 345 left. The ends are not swapped, so y1 may exceed y2 and x2 may lie
// left of x1.
TEST_F(ChartGeometryTest, NegativeTotalsRunPastTheAxes)
{
    // Monthly: a negative month hangs below the horizontal axis.
    auto monthly = rects(monthly_bar_drawing(800, 500, {{"02", -100}, {"03", 200}}));
    EXPECT_EQ(monthly[1].y2, 420);
    EXPECT_EQ(monthly[1].y1, 420 + 185);
    // Payee: a negative sum extends left of the vertical axis.
    auto payee = payee_bar_drawing(800, 500, {{"A", 200}, {"B", -100}});
    auto bars = rects(payee);
    EXPECT_EQ(bars[1].x1, 80);
    EXPECT_EQ(bars[1].x2, 80 - 345);
    const TextItem* label = find_text(payee, "-100.00");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->x, 80 - 345 + 5);
    EXPECT_EQ(label->anchor, "w");
}

TEST_F(ChartGeometryTest, PayeeBarsThicknessAndNames)
{
    struct Case {
        int h;
        int n;
        double bar_h, second_y1;
    };
    // A single payee: 40 pixels, or the plot height when that is lower.
    // Many payees share the plot height: 370 // 20 = 18, gap 4.
    const Case cases[] = {{500, 1, 40, 0}, {160, 1, 30, 0}, {500, 20, 18, 50 + 22}};
    for (const auto& c : cases) {
        std::vector<LabelledSum> rows;
        for (int i = 0; i < c.n; ++i)
            rows.push_back({"P" + std::to_string(i), 1000.0 - i});
        auto bars = rects(payee_bar_drawing(800, c.h, rows));
        ASSERT_EQ(bars.size(), std::size_t(c.n));
        EXPECT_EQ(bars[0].y1, 50) << c.h << ' ' << c.n;
        EXPECT_EQ(bars[0].y2 - bars[0].y1, c.bar_h) << c.h << ' ' << c.n;
        EXPECT_EQ(bars[0].x2, 770) << "the largest sum spans the plot width";
        if (c.n > 1) {
            EXPECT_EQ(bars[1].y1, c.second_y1);
        }
    }
    // Names of up to 20 characters stay whole; longer ones keep 18 and get two dots. The accented
    // name shows that characters are counted, not bytes, as a cut by bytes would come earlier and
    // could split a letter.
    const std::string twenty = "Societe Generale Tun";       // 20 characters
    const std::string twenty_one = "Societe Generale Tuni";  // 21
    const std::string accented = "Établissements Élève Ô";   // 22 characters, more bytes
    auto d = payee_bar_drawing(800, 500, {{twenty, 3}, {twenty_one, 2}, {accented, 1}, {std::nullopt, 1}});
    EXPECT_TRUE(find_text(d, twenty));
    EXPECT_TRUE(find_text(d, "Societe Generale T.."));
    EXPECT_TRUE(find_text(d, "Établissements Élè.."));
    const TextItem* na = find_text(d, "N/A");
    ASSERT_TRUE(na);
    EXPECT_EQ(na->anchor, "e");
    EXPECT_EQ(na->x, 75);
    EXPECT_EQ(na->font.size, 9);
    // The grid labels are painted before the names, so the first five texts run from x = 80 to
    // 770.
    auto grid = texts(d);
    EXPECT_EQ(grid[0].text, "0");
    EXPECT_EQ(grid[0].anchor, "n");
    EXPECT_EQ(grid[0].y, 435);
    EXPECT_EQ(grid[4].x, 770);
}

// Missing and empty statuses get no bar and no legend line, but the missing one still counts in
// its month's total: January is 600 + 200 = 800. The 5000 of month 13 adds the status Zed without
// raising the scale.
TEST_F(ChartGeometryTest, StackedStatusesLegendAndScale)
{
    std::vector<MonthStatusSum> rows{
        {"01", std::nullopt, 600},  // weighs on the scale, not drawn
        {"01", "Paid", 200},       {"02", "Active", 100}, {"02", "", 50},
        {"13", "Zed", 5000},  // not a month of the chart, but still in the legend
    };
    auto d = monthly_status_drawing(800, 500, rows);
    // Bars come month by month, and within a month by status: 0 to 2 are January's Active, Paid
    // and Zed, 3 to 5 February's, and the legend starts at 36.
    auto bars = rects(d);
    // Three statuses in every month, then three legend swatches.
    ASSERT_EQ(bars.size(), 12u * 3 + 3);
    const double unit = 370.0 / 800;  // January's 800 sets the scale
    // chart_w 690: bar_w 57, gap 9. January: Active (none), then Paid.
    EXPECT_EQ(bars[0], (RectItem{89, 420, 128, 420, "#4472C4", "white", 1}));
    // 200 of 800 is a quarter of the plot: 92.5 pixels, so the top is at 327.5.
    EXPECT_DOUBLE_EQ(bars[1].y1, 420 - 200 * unit);
    EXPECT_EQ(bars[1].y2, 420);
    EXPECT_EQ(bars[1].fill, "#ED7D31");
    // February: Active from the axis, Paid on top with no height.
    EXPECT_DOUBLE_EQ(bars[3].y1, 420 - 100 * unit);
    EXPECT_DOUBLE_EQ(bars[4].y1, bars[3].y1);
    EXPECT_EQ(bars[4].y2, bars[3].y1);
    // Legend at the top right, one line per status in character order.
    EXPECT_EQ(bars[36], (RectItem{748, 47, 760, 55, "#4472C4", "black", 1}));
    // Legend lines are 16 pixels apart, so the third swatch ends 32 lower than the first.
    EXPECT_EQ(bars[38].y2, 55 + 32);
    const TextItem* paid = find_text(d, "Paid");
    ASSERT_TRUE(paid);
    EXPECT_EQ(*paid, (TextItem{745, 67, "Paid", "e", {"Segoe UI", 8, false}, "#333", 0}));
    EXPECT_TRUE(find_text(d, "Zed"));
}

// Every month has a row, so no empty month brings in a zero total. The largest total is then
// January's -10, which becomes the top grid label.
TEST_F(ChartGeometryTest, StackedScaleStaysNegativeWhenEveryMonthIsNegative)
{
    std::vector<MonthStatusSum> rows;
    for (int m = 1; m <= 12; ++m)
        rows.push_back({(m < 10 ? "0" : "") + std::to_string(m), "Active", -10.0 * m});
    auto d = monthly_status_drawing(800, 500, rows);
    for (const auto& r : rects(d))
        if (r.outline == "white") {
            EXPECT_EQ(r.y1, r.y2);
        }
    EXPECT_TRUE(find_text(d, "-10"));
}

// The centre lies at a third of the width and half the height, rounded down (800 / 3 gives 266),
// which leaves room for the legend on the right. The radius stays at 200 on both larger canvases.
TEST_F(ChartGeometryTest, PieRadiusAndSlices)
{
    struct Case {
        int w, h;
        double cx, cy, r;
    };
    const Case cases[] = {{1200, 600, 400, 300, 200}, {600, 300, 200, 150, 80}, {800, 2000, 266, 1000, 200}};
    for (const auto& c : cases) {
        auto slices = items_of<PieSliceItem>(status_pie_drawing(c.w, c.h, {{"Active", 1, 10}}));
        ASSERT_EQ(slices.size(), 1u);
        EXPECT_EQ(slices[0].x1, c.cx - c.r) << c.w << 'x' << c.h;
        EXPECT_EQ(slices[0].y1, c.cy - c.r) << c.w << 'x' << c.h;
        EXPECT_EQ(slices[0].x2, c.cx + c.r) << c.w << 'x' << c.h;
    }
}

TEST_F(ChartGeometryTest, SingleStatusPieIsAFullCircleLabelledAtNineOClock)
{
    auto d = status_pie_drawing(1200, 600, {{"Paid", 3, 1500}});
    auto slice = items_of<PieSliceItem>(d).at(0);
    EXPECT_EQ(slice.start, 0);
    EXPECT_EQ(slice.extent, 360);
    EXPECT_EQ(slice.outline, "white");
    EXPECT_EQ(slice.outline_width, 2);
    const TextItem* pct = find_text(d, "100.0%");
    ASSERT_TRUE(pct);
    // The middle of a full circle is at 180 degrees, left of the centre. Labels stand 20 pixels
    // outside the radius of 200, so x is 400 - 220; y is only near 300 because the sine of pi is
    // not exactly zero in floating point.
    EXPECT_DOUBLE_EQ(pct->x, 400 - 220);
    EXPECT_NEAR(pct->y, 300, 1e-9);
    EXPECT_TRUE(find_text(d, "Paid (3) - 1,500.00 (100.0%)"));
}

// Angles start at three o'clock and run counterclockwise. Of the total 1000, 250 takes 90 degrees
// and 750 the other 270, starting where the first slice ends. French shows in the decimal commas
// of both labels and legend.
TEST_F(ChartGeometryTest, PieSlicesFollowEachOtherWithTheirLegend)
{
    apply_language("fr");
    auto d = status_pie_drawing(900, 600, {{std::nullopt, 1, 250}, {"Payée", 2, 750}});
    auto slices = items_of<PieSliceItem>(d);
    EXPECT_EQ(slices[0].extent, 90);
    EXPECT_EQ(slices[1].start, 90);
    EXPECT_EQ(slices[1].extent, 270);
    EXPECT_EQ(slices[1].fill, "#ED7D31");
    // First label at mid angle 45 degrees, up and to the right of the centre (300, 300).
    const TextItem* first = find_text(d, "25,0%");
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->x, 300 + 220 * std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(first->y, 300 - 220 * std::sqrt(0.5), 1e-9);
    // Legend: x = 600 + 20, starting 12 pixels per slice above the centre.
    const TextItem* na = find_text(d, "N/A (1) - 250,00 (25,0%)");
    ASSERT_TRUE(na);
    EXPECT_EQ(na->x, 640);
    EXPECT_EQ(na->y, 300 - 24 - 1);
    EXPECT_EQ(na->anchor, "w");
    const TextItem* paid = find_text(d, "Payée (2) - 750,00 (75,0%)");
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->y, 300 - 24 + 24 - 1);
    auto swatches = rects(d);
    // Two slices put the first legend line at 300 - 24 = 276; its swatch reaches from 8 above to 6
    // below, and the text starts 20 further right.
    EXPECT_EQ(swatches[0], (RectItem{620, 268, 634, 282, "#4472C4", "black", 1}));
}

// A total of zero cannot be divided by, so shares become 0.0% and slices get no extent, while the
// legend still lists every status.
TEST_F(ChartGeometryTest, PieWithoutAPositiveTotalDrawsEmptySlices)
{
    auto d = status_pie_drawing(900, 600, {{"A", 1, 0}, {"B", 1, 0}});
    for (const auto& s : items_of<PieSliceItem>(d))
        EXPECT_EQ(s.extent, 0);
    EXPECT_TRUE(find_text(d, "A (1) - 0.00 (0.0%)"));
}

// Only the monthly chart takes its text from the translations; the other four show "No data" in
// French too. The odd canvas size checks that the middle is rounded down, 801 / 2 to 400 and 501 /
// 2 to 250.
TEST_F(ChartGeometryTest, NoDataTexts)
{
    for (const char* lang : {"en", "fr"}) {
        apply_language(lang);
        const std::vector<std::pair<Drawing, std::string>> cases = {
            {monthly_bar_drawing(801, 501, {}), t("chart_no_data")}, {payee_bar_drawing(801, 501, {}), "No data"},
            {yearly_bar_drawing(801, 501, {}), "No data"},           {monthly_status_drawing(801, 501, {}), "No data"},
            {status_pie_drawing(801, 501, {}), "No data"},
        };
        for (const auto& [d, text] : cases) {
            ASSERT_EQ(d.items.size(), 1u);
            EXPECT_EQ(std::get<TextItem>(d.items[0]),
                      (TextItem{400, 250, text, "center", {"Segoe UI", 12, false}, "#999", 0}));
        }
    }
}

// The margins alone take 110 pixels across and 130 down, so the plot size is negative here. The
// functions must get through that arithmetic without failing.
TEST_F(ChartGeometryTest, DegenerateCanvasStillGivesADrawing)
{
    // While the window is first laid out the canvas may be 1 x 1.
    EXPECT_FALSE(monthly_bar_drawing(1, 1, {{"01", 5}}).items.empty());
    EXPECT_FALSE(payee_bar_drawing(1, 1, {{"A", 5}}).items.empty());
    EXPECT_FALSE(yearly_bar_drawing(1, 1, {{"2024", 5}}).items.empty());
    EXPECT_FALSE(monthly_status_drawing(1, 1, {{"01", "A", 5}}).items.empty());
    EXPECT_FALSE(status_pie_drawing(1, 1, {{"A", 1, 5}}).items.empty());
}

}  // namespace
}  // namespace bank_draft
