/*
 * Maps a view name to its chart by running the matching query with the caller's filter and counts
 * and passing the rows straight to the drawing function.
 */
#include "charts.h"

#include "chart_data.h"
#include "chart_geometry.h"

namespace bank_draft {

Drawing draw_chart(Connection& conn, std::string_view view, int w, int h, const ReportFilter& filter,
                   ReportCounts* counts)
{
    if (view == "payee")
        return payee_bar_drawing(w, h, query_payee_chart(conn, filter, counts));
    if (view == "yearly")
        return yearly_bar_drawing(w, h, query_yearly_chart(conn, filter, counts));
    if (view == "monthly_status")
        return monthly_status_drawing(w, h, query_monthly_status_chart(conn, filter, counts));
    if (view == "status_pie")
        return status_pie_drawing(w, h, query_status_pie(conn, filter, counts));
    // A name that matches none of the above also gets the monthly chart.
    return monthly_bar_drawing(w, h, query_monthly_chart(conn, filter, counts));
}

}  // namespace bank_draft
