// The two charts by status: stacked monthly bars and the pie.
#include "chart_geometry.h"

#include "store/amount_format.h"
#include "translations.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <set>

namespace bank_draft {

namespace {

const std::array<const char*, 10> STATUS_COLORS = {"#4472C4", "#ED7D31", "#70AD47", "#FFC000", "#5B9BD5",
                                                   "#A5C8E1", "#9B59B6", "#264478", "#1F4E79", "#E74C3C"};
const std::array<const char*, 8> PIE_COLORS = {"#4472C4", "#ED7D31", "#70AD47", "#FFC000",
                                               "#5B9BD5", "#A5C8E1", "#9B59B6", "#E74C3C"};
const char* const LEGEND_INK = "#333";

// Two digits, as in "05", to match the month keys that the rows carry.
std::string month_text(int m) { return (m < 10 ? "0" : "") + std::to_string(m); }

}  // namespace

using namespace chart_parts;

Drawing monthly_status_drawing(int w, int h, const std::vector<MonthStatusSum>& rows)
{
    if (rows.empty())
        return no_data(w, h, "No data");
    // Statuses in byte order, which for UTF-8 is character-code order.
    std::set<std::string> status_set;
    std::map<std::string, std::map<std::string, double>> by_month;  // empty key: no status
    for (const auto& r : rows) {
        // A missing status and an empty one share the key "". It stays out of status_set, so it
        // gets neither a bar segment nor a legend entry.
        const std::string status = r.status.value_or("");
        if (!status.empty())
            status_set.insert(status);
        // Added rather than assigned, because a month can have one row with no status and another
        // with an empty one, and both land on the same key.
        by_month[r.month][status] += r.sum;
    }
    const std::vector<std::string> statuses(status_set.begin(), status_set.end());

    const ChartDims dims = chart_dims(w, h);
    const int bar_w = floor_div(dims.chart_w(), 12);
    const int gap = std::max(floor_div(bar_w, 6), 3);
    // Drafts without a status weigh on the scale although they are not drawn.
    double max_val = 0;
    for (int m = 1; m <= 12; ++m) {
        double month_sum = 0;
        if (auto it = by_month.find(month_text(m)); it != by_month.end())
            for (const auto& [status, sum] : it->second)
                month_sum += sum;
        // January's sum replaces the initial 0, so the maximum can be negative, but only if all
        // twelve month sums are. The height calculation below then yields 0 for each segment.
        max_val = m == 1 ? month_sum : std::max(max_val, month_sum);
    }
    if (max_val == 0)
        max_val = 1;

    Drawing d;
    add_axes(d, dims);
    add_horizontal_grid(d, dims, max_val);
    for (int i = 0; i < 12; ++i) {
        const int x1 = dims.left + i * bar_w + gap;
        const int x2 = dims.left + (i + 1) * bar_w - gap;
        const auto month = by_month.find(month_text(i + 1));
        // base is the lower edge of the next segment and climbs as segments are stacked. With h =
        // 400, a scale of 300 and sums of 100 and 200, the first spans y = 320 to 230 and the
        // second 230 to 50.
        double base = h - dims.bottom;
        for (std::size_t si = 0; si < statuses.size(); ++si) {
            double value = 0;
            if (month != by_month.end())
                if (auto it = month->second.find(statuses[si]); it != month->second.end())
                    value = it->second;
            const double height = max_val > 0 ? value / max_val * dims.chart_h() : 0.0;
            // A status absent from this month still adds a rectangle, of height 0. The colour
            // follows the position in statuses, so a status looks the same in all months and in
            // the legend.
            d.items.push_back(RectItem{double(x1), base - height, double(x2), base,
                                       STATUS_COLORS[si % STATUS_COLORS.size()], "white", 1});
            base -= height;
        }
        add_month_label(d, dims, floor_div(x1 + x2, 2), i + 1);
    }
    const double lx = w - 40;
    double ly = 55;
    for (std::size_t si = 0; si < statuses.size(); ++si) {
        d.items.push_back(RectItem{lx - 12, ly - 8, lx, ly, STATUS_COLORS[si % STATUS_COLORS.size()], "black", 1});
        d.items.push_back(TextItem{lx - 15, ly - 4, statuses[si], "e", ChartFont{"Segoe UI", 8, false}, LEGEND_INK, 0});
        ly += 16;
    }
    add_title(d, dims, "chart_monthly_status");
    return d;
}

Drawing status_pie_drawing(int w, int h, const std::vector<StatusShare>& rows)
{
    if (rows.empty())
        return no_data(w, h, "No data");
    const ChartDims dims = chart_dims(w, h);
    const int cx = floor_div(w, 3);
    const int cy = floor_div(h, 2);
    // The smallest of the three limits wins, leaving room around the pie for the percentages. With
    // w = 800 and h = 400, cx is 266 and cy 200, so the limits are 206, 130 and 200 and the radius
    // is 130.
    const int r = std::min({cx - 60, cy - 70, 200});
    double total = 0;
    for (const auto& row : rows)
        total += row.sum;

    Drawing d;
    double start = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Each slice takes its share of 360 degrees: 75 out of a total of 300 gives 90. A total of
        // 0 or less gives empty slices instead of a division by zero.
        const double extent = total > 0 ? rows[i].sum / total * 360 : 0.0;
        d.items.push_back(PieSliceItem{double(cx - r), double(cy - r), double(cx + r), double(cy + r), start, extent,
                                       PIE_COLORS[i % PIE_COLORS.size()], "white", 2});
        const double mid = (start + extent / 2) * std::numbers::pi / 180;
        const double pct = total > 0 ? rows[i].sum / total * 100 : 0.0;
        // The label sits on the slice's middle angle, 20 pixels outside the rim. The sine is
        // subtracted because canvas y grows downwards. For a slice from 0 to 90 degrees the angle
        // is 45, which puts the label up and to the right of the centre.
        d.items.push_back(TextItem{cx + (r + 20) * std::cos(mid), cy - (r + 20) * std::sin(mid),
                                   fmt_amount(pct, 1, language()) + "%", "center", ChartFont{"Segoe UI", 9, true},
                                   LEGEND_INK, 0});
        start += extent;
    }
    const double lx = floor_div(w * 2, 3) + 20;
    // Legend rows are 24 apart, so starting 12 per row above cy centres the block on the pie. With
    // 4 rows and cy = 200 it starts at 152.
    double ly = cy - 12.0 * static_cast<double>(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        const double pct = total > 0 ? row.sum / total * 100 : 0.0;
        const std::string text = row.status.value_or("N/A") + " (" + std::to_string(row.count) + ") - " +
                                 fmt_amount(row.sum, 2, language()) + " (" + fmt_amount(pct, 1, language()) + "%)";
        d.items.push_back(RectItem{lx, ly - 8, lx + 14, ly + 6, PIE_COLORS[i % PIE_COLORS.size()], "black", 1});
        d.items.push_back(TextItem{lx + 20, ly - 1, text, "w", ChartFont{"Segoe UI", 9, false}, LEGEND_INK, 0});
        ly += 24;
    }
    add_title(d, dims, "chart_status_pie");
    return d;
}

}  // namespace bank_draft
