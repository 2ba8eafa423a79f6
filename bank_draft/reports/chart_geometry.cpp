/*
 * Turns query rows into drawing items for the monthly, payee and yearly bar charts, and supplies
 * the axes, grid, label and title pieces that charts share. The three chart functions take the
 * same path: an empty list gives the no-data text, otherwise the largest sum sets the scale and
 * whole-pixel division of the plot area gives bar size and gap. Axes go into the Drawing first,
 * then the grid, the bars with their labels, and the title last. The functions only return this
 * list of items and paint nothing themselves.
 */
#include "chart_geometry.h"

#include "month_names.h"
#include "store/amount_format.h"
#include "translations.h"

#include <algorithm>
#include <array>

namespace bank_draft {

namespace {

const std::array<const char*, 12> MONTHLY_COLORS = {"#4472C4", "#5B9BD5", "#A5C8E1", "#2E75B6", "#1F4E79", "#4472C4",
                                                    "#5B9BD5", "#A5C8E1", "#2E75B6", "#1F4E79", "#4472C4", "#5B9BD5"};
const std::array<const char*, 10> PAYEE_COLORS = {"#4472C4", "#5B9BD5", "#A5C8E1", "#2E75B6", "#1F4E79",
                                                  "#ED7D31", "#FFC000", "#70AD47", "#264478", "#9B59B6"};
const std::array<const char*, 5> YEARLY_COLORS = {"#2E75B6", "#4472C4", "#5B9BD5", "#A5C8E1", "#1F4E79"};

const char* const AXIS = "#666";
const char* const GRID = "#E8E8E8";
const char* const INK = "#333";
const char* const WHITE = "white";

ChartFont font(int size, bool bold = false) { return ChartFont{"Segoe UI", size, bold}; }

// The result is used as a divisor, so it must be above zero. When the largest sum is 0 or negative
// the scale becomes 1, and a sum of 0 then gives a bar of no length.
double scale_max(double largest) { return largest > 0 ? largest : 1.0; }

// The largest sum of a non-empty list of rows.
double largest_sum(const std::vector<LabelledSum>& rows)
{
    // Starting from the first row instead of 0 keeps the true maximum when all sums are negative;
    // scale_max() deals with that case.
    double largest = rows.front().sum;
    for (const auto& r : rows)
        largest = std::max(largest, r.sum);
    return largest;
}

template <std::size_t N>
std::string pick(const std::array<const char*, N>& colors, std::size_t i)
{
    // Colours repeat once the table is used up: with 10 colours, the eleventh bar (i = 10) takes
    // the first one again.
    return colors[i % N];
}

}  // namespace

ChartDims chart_dims(int w, int h) { return ChartDims{w, h}; }

std::string short_payee_name(std::string_view name)
{
    // Count characters, not bytes: names are UTF-8.
    std::vector<std::size_t> starts;
    // In UTF-8 a continuation byte has the bit pattern 10xxxxxx, so each byte that does not match
    // begins a character. The list holds the byte offsets of those beginnings.
    for (std::size_t i = 0; i < name.size(); ++i)
        if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    if (starts.size() <= 20)
        return std::string(name);
    // starts[18] is the byte where the 19th character begins, so the cut never splits a character.
    // It exists because at least 21 beginnings were found. A name of 21 characters becomes 18 plus
    // two dots, 20 in all.
    return std::string(name.substr(0, starts[18])) + "..";
}

namespace chart_parts {

int floor_div(int a, int b)
{
    // C++ division truncates towards zero, so a quotient with a remainder and operands of opposite
    // sign is one too high. For -7 and 2, q is -3 and is lowered to -4. b must not be 0.
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

void add_axes(Drawing& d, const ChartDims& dims)
{
    const double x0 = dims.left, y0 = dims.h - dims.bottom;
    d.items.push_back(LineItem{x0, double(dims.top), x0, y0, AXIS, 1, {}});
    d.items.push_back(LineItem{x0, y0, double(dims.w - dims.right), y0, AXIS, 1, {}});
}

void add_horizontal_grid(Drawing& d, const ChartDims& dims, double max_val)
{
    const int ch = dims.chart_h();
    for (int i = 0; i <= 4; ++i) {
        double val = max_val * i / 4;
        // Canvas y grows downwards, so i = 0 lands on the x axis and i = 4 at the top of the plot.
        // With h = 400 the plot is 270 high: i = 0 gives 320, i = 2 gives 185 and i = 4 gives 50.
        double y = dims.top + ch - ch * i / 4.0;
        d.items.push_back(LineItem{double(dims.left), y, double(dims.w - dims.right), y, GRID, 1, {2, 4}});
        d.items.push_back(TextItem{dims.left - 5.0, y, fmt_amount(val, 0, language()), "e", font(8), AXIS, 0});
    }
}

void add_month_label(Drawing& d, const ChartDims& dims, int x, int month)
{
    // The bottom margin is 80, so h - 72 puts the label 8 pixels below the axis.
    d.items.push_back(TextItem{double(x), dims.h - 72.0, short_month_name(month, language()), "n", font(8), INK, 45});
}

void add_title(Drawing& d, const ChartDims& dims, std::string_view key)
{
    d.items.push_back(TextItem{double(floor_div(dims.w, 2)), dims.top / 2.0, t(key), "center", font(13, true), INK, 0});
}

Drawing no_data(int w, int h, const std::string& text)
{
    Drawing d;
    d.items.push_back(TextItem{double(floor_div(w, 2)), double(floor_div(h, 2)), text, "center", font(12), "#999", 0});
    return d;
}

}  // namespace chart_parts

using namespace chart_parts;

Drawing monthly_bar_drawing(int w, int h, const std::vector<LabelledSum>& rows)
{
    if (rows.empty())
        return no_data(w, h, t("chart_no_data"));
    std::array<double, 12> values{};
    // Only the labels "01" to "12" find a place; a row with other text or no label is ignored.
    // Months without a row keep 0, so the chart has twelve places whatever the query returned.
    for (const auto& r : rows)
        for (int m = 1; m <= 12; ++m)
            if (r.label && *r.label == (m < 10 ? "0" : "") + std::to_string(m))
                values[static_cast<std::size_t>(m - 1)] = r.sum;
    const ChartDims dims = chart_dims(w, h);
    const double max_val = scale_max(*std::max_element(values.begin(), values.end()));
    // Here bar_w is the whole slot of a month, and the gap is taken off on both sides. With w =
    // 800 the plot is 690 wide, the slot 57 and the gap 14, so January runs from x = 94 to 123.
    const int bar_w = floor_div(dims.chart_w(), 12);
    const int gap = std::max(floor_div(bar_w, 4), 4);

    Drawing d;
    add_axes(d, dims);
    add_horizontal_grid(d, dims, max_val);
    const double base = h - dims.bottom;
    for (int i = 0; i < 12; ++i) {
        const double value = values[static_cast<std::size_t>(i)];
        const int x1 = dims.left + i * bar_w + gap;
        const int x2 = dims.left + (i + 1) * bar_w - gap;
        const double height = value / max_val * dims.chart_h();
        const double top = base - height;
        const int mid = floor_div(x1 + x2, 2);
        d.items.push_back(RectItem{double(x1), top, double(x2), base, pick(MONTHLY_COLORS, std::size_t(i)), WHITE, 1});
        d.items.push_back(TextItem{double(mid), top - 5, fmt_amount(value, 2, language()), "s", font(7), INK, 0});
        add_month_label(d, dims, mid, i + 1);
    }
    add_title(d, dims, "chart_monthly");
    return d;
}

Drawing payee_bar_drawing(int w, int h, const std::vector<LabelledSum>& rows)
{
    if (rows.empty())
        return no_data(w, h, "No data");
    const ChartDims dims = chart_dims(w, h);
    const int n = static_cast<int>(rows.size());
    const double max_val = scale_max(largest_sum(rows));
    // The empty list has already returned, so n is at least 1 and can divide. With h = 400 and 5
    // rows, 270 / 5 gives 54, which the cap lowers to 40; the gap is then 10.
    const int bar_h = std::min(floor_div(dims.chart_h(), n), 40);
    const int gap = std::max(floor_div(bar_h, 4), 4);

    Drawing d;
    add_axes(d, dims);
    const int cw = dims.chart_w();
    for (int i = 0; i <= 4; ++i) {
        double x = dims.left + cw * i / 4.0;
        d.items.push_back(LineItem{x, double(dims.top), x, double(h - dims.bottom), GRID, 1, {2, 4}});
        d.items.push_back(TextItem{x, h - 65.0, fmt_amount(max_val * i / 4, 0, language()), "n", font(8), AXIS, 0});
    }
    for (int i = 0; i < n; ++i) {
        const auto& r = rows[static_cast<std::size_t>(i)];
        const int y1 = dims.top + i * (bar_h + gap);
        const int y2 = y1 + bar_h;
        const double length = r.sum / max_val * cw;
        const double mid = floor_div(y1 + y2, 2);
        d.items.push_back(RectItem{double(dims.left), double(y1), dims.left + length, double(y2),
                                   pick(PAYEE_COLORS, std::size_t(i)), WHITE, 1});
        d.items.push_back(TextItem{dims.left + length + 5, mid, fmt_amount(r.sum, 2, language()), "w", font(8), INK, 0});
        d.items.push_back(
            TextItem{dims.left - 5.0, mid, short_payee_name(r.label.value_or("N/A")), "e", font(9), INK, 0});
    }
    add_title(d, dims, "chart_payee");
    return d;
}

Drawing yearly_bar_drawing(int w, int h, const std::vector<LabelledSum>& rows)
{
    if (rows.empty())
        return no_data(w, h, "No data");
    const ChartDims dims = chart_dims(w, h);
    const int n = static_cast<int>(rows.size());
    const double max_val = scale_max(largest_sum(rows));
    const int bar_w = std::min(floor_div(dims.chart_w(), n), 100);
    const int gap = std::max(floor_div(bar_w, 3), 8);
    // n bars have n - 1 gaps between them, hence the single gap added back before halving what
    // remains. With w = 800 and 3 rows, bars of 100 and gaps of 33 take 366 of 690 pixels, so the
    // first bar starts at 80 + 162 = 242.
    const int start_x = dims.left + floor_div(dims.chart_w() - n * (bar_w + gap) + gap, 2);

    Drawing d;
    add_axes(d, dims);
    add_horizontal_grid(d, dims, max_val);
    const double base = h - dims.bottom;
    for (int i = 0; i < n; ++i) {
        const auto& r = rows[static_cast<std::size_t>(i)];
        const int x1 = start_x + i * (bar_w + gap);
        const int x2 = x1 + bar_w;
        const double top = base - r.sum / max_val * dims.chart_h();
        const int mid = floor_div(x1 + x2, 2);
        d.items.push_back(RectItem{double(x1), top, double(x2), base, pick(YEARLY_COLORS, std::size_t(i)), WHITE, 1});
        d.items.push_back(TextItem{double(mid), top - 5, fmt_amount(r.sum, 2, language()), "s", font(8), INK, 0});
        d.items.push_back(TextItem{double(mid), h - 72.0, r.label.value_or(""), "n", font(9, true), INK, 0});
    }
    add_title(d, dims, "chart_yearly");
    return d;
}

}  // namespace bank_draft
