#include "table_style.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

namespace bank_draft {

// TODO(main window): the full style sheet.
void apply_application_style(QApplication&) {}

void style_table(QTableView* table)
{
    table->verticalHeader()->setDefaultSectionSize(25);
    table->verticalHeader()->hide();
}

QColor stripe_color(int row) { return row % 2 == 0 ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xF2, 0xF2, 0xF2); }

}  // namespace bank_draft
