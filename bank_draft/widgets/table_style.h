#pragma once

#include <QColor>

class QApplication;
class QTableView;

namespace bank_draft {

// The application-wide look of tables and tab bars (fonts, colours, row height).
void apply_application_style(QApplication& app);

// Row height, heading font and selection colour of one table.
void style_table(QTableView* table);

// Background of row `row` in the striped tables of the main window.
QColor stripe_color(int row);

}  // namespace bank_draft
