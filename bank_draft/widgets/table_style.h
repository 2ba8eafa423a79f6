#pragma once

#include <QColor>

class QApplication;
class QTableView;

namespace bank_draft {

// The application-wide look of tables and tab bars: heading and row fonts,
// heading colours, the selected row and the notebook tabs. Applies to every
// window of the program, the registers included.
void apply_application_style(QApplication& app);

// What a style sheet cannot set on one table: rows 25 pixels high (fixed, so
// the view never measures its rows), no row numbers, no grid, whole rows
// selected, headings aligned left, a cut-off cell's whole text as its tooltip.
void style_table(QTableView* table);

// Background of row `row` (counted from 0) in the striped tables of the main
// window: even rows white, odd rows light grey.
QColor stripe_color(int row);

inline constexpr int kTableRowHeight = 25;

}  // namespace bank_draft
