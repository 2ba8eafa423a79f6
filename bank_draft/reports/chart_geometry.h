#pragma once

#include "chart_data.h"
#include "drawing.h"

#include <string>
#include <string_view>
#include <vector>

namespace bank_draft {

// The chart frame of a canvas: its size and the margins around the plot
// area, which runs from x = left to w - right and from y = top to h - bottom.
struct ChartDims {
    int w, h;
    int left = 80, right = 30, top = 50, bottom = 80;
    int chart_w() const { return w - left - right; }
    int chart_h() const { return h - top - bottom; }
};

ChartDims chart_dims(int w, int h);

// A payee name as the bar label shows it: at most 20 characters, else its
// first 18 followed by "..".
std::string short_payee_name(std::string_view name);

// Each chart from its query rows, in the current language. An empty result
// draws only the no-data text.
Drawing monthly_bar_drawing(int w, int h, const std::vector<LabelledSum>& rows);
Drawing payee_bar_drawing(int w, int h, const std::vector<LabelledSum>& rows);
Drawing yearly_bar_drawing(int w, int h, const std::vector<LabelledSum>& rows);
Drawing monthly_status_drawing(int w, int h, const std::vector<MonthStatusSum>& rows);
Drawing status_pie_drawing(int w, int h, const std::vector<StatusShare>& rows);

// Pieces shared by the charts.
namespace chart_parts {
// Division rounded down, also for negative numbers.
int floor_div(int a, int b);
void add_axes(Drawing& d, const ChartDims& dims);
// Five dashed lines across the plot for max_val * i / 4, labelled left of the axis.
void add_horizontal_grid(Drawing& d, const ChartDims& dims, double max_val);
// The month label under a bar whose centre is at x.
void add_month_label(Drawing& d, const ChartDims& dims, int x, int month);
void add_title(Drawing& d, const ChartDims& dims, std::string_view key);
Drawing no_data(int w, int h, const std::string& text);
}  // namespace chart_parts

}  // namespace bank_draft
