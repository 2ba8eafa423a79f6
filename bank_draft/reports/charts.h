#pragma once

#include "chart_data.h"
#include "drawing.h"
#include "reports/report_scope.h"

#include <array>
#include <string_view>

namespace bank_draft {

class Connection;

// The five charts in the order of their radio buttons: the value kept in
// _chart_view and the catalogue key of the button, which is also the title.
struct ChartChoice {
    std::string_view value;
    std::string_view label_key;
};

inline constexpr std::array<ChartChoice, 5> CHART_CHOICES = {{
    {"monthly", "chart_monthly"},
    {"payee", "chart_payee"},
    {"yearly", "chart_yearly"},
    {"monthly_status", "chart_monthly_status"},
    {"status_pie", "chart_status_pie"},
}};

// The chart of a choice; an unknown choice is the monthly chart.
ChartKind chart_kind(std::string_view view);

// Lays a chart's data out on a w x h canvas: cheap enough for every resize step.
Drawing lay_out_chart(const ChartData& data, int w, int h);

// Runs the chosen chart's query over the drafts `filter` keeps and lays it
// out on a w x h canvas. An unknown choice draws the monthly chart.
Drawing draw_chart(Connection& conn, std::string_view view, int w, int h, const ReportFilter& filter = {},
                   ReportCounts* counts = nullptr);

}  // namespace bank_draft
