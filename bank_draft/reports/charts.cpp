/*
 * Turns a view's name into a ChartKind and a chart's data into a Drawing, with the query kept
 * apart from the layout so that a new size needs no new query.
 */
#include "charts.h"

#include "chart_data.h"
#include "chart_geometry.h"

namespace bank_draft {

ChartKind chart_kind(std::string_view view)
{
    if (view == "payee")
        return ChartKind::payee;
    if (view == "yearly")
        return ChartKind::yearly;
    if (view == "monthly_status")
        return ChartKind::monthly_status;
    if (view == "status_pie")
        return ChartKind::status_pie;
    // "monthly" has no test of its own and lands here with the unknown names, so a new view needs
    // a test above as well as its entry in CHART_CHOICES.
    return ChartKind::monthly;
}

Drawing lay_out_chart(const ChartData& data, int w, int h)
{
    switch (data.kind) {
        case ChartKind::payee:
            return payee_bar_drawing(w, h, data.sums);
        case ChartKind::yearly:
            return yearly_bar_drawing(w, h, data.sums);
        case ChartKind::monthly_status:
            return monthly_status_drawing(w, h, data.month_status);
        case ChartKind::status_pie:
            return status_pie_drawing(w, h, data.shares);
        case ChartKind::monthly:
            break;
    }
    return monthly_bar_drawing(w, h, data.sums);
}

Drawing draw_chart(Connection& conn, std::string_view view, int w, int h, const ReportFilter& filter,
                   ReportCounts* counts)
{
    return lay_out_chart(query_chart_data(conn, chart_kind(view), filter, counts), w, h);
}

}  // namespace bank_draft
