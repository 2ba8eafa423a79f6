/*
 * Gives tables their look in two layers. One style sheet, set on the application, carries fonts
 * and colours to every widget its selectors match, while the settings made on a single view cover
 * row height, selection, editing and tooltips. Stripes belong to neither layer: the colour is
 * computed from a row number for whoever asks.
 */
#include "table_style.h"

#include "cut_off_tips.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

namespace bank_draft {
namespace {

// "Segoe UI" is asked for everywhere; where it is not installed the font
// system substitutes its sans-serif face.
constexpr char kStyleSheet[] = R"(
QHeaderView::section {
    font-family: "Segoe UI"; font-size: 10pt; font-weight: bold;
    background-color: #D9D9D9; color: #000000;
    border: none; border-right: 1px solid #BDBDBD; border-bottom: 1px solid #BDBDBD;
    padding: 2px 4px;
}
QHeaderView::section:hover { background-color: #C0C0C0; }
QTableView, QTreeView {
    font-family: "Segoe UI"; font-size: 9pt;
    selection-background-color: #D6E4F0; selection-color: #000000;
}
QTableView::item:selected, QTreeView::item:selected { background-color: #D6E4F0; color: #000000; }
QTabBar::tab {
    font-family: "Segoe UI"; font-size: 10pt; font-weight: bold;
    padding: 5px 15px;
    background-color: #E0E0E0; color: #555555;
    border: 1px solid #C4C4C4; border-bottom: none; margin-right: 1px;
}
QTabBar::tab:selected { background-color: #FFFFFF; color: #000000; }
)";

}  // namespace

// Replaces the application's whole style sheet, so rules set on it earlier are lost.
void apply_application_style(QApplication& app) { app.setStyleSheet(QString::fromUtf8(kStyleSheet)); }

void style_table(QTableView* table)
{
    QHeaderView* rows = table->verticalHeader();
    rows->hide();
    // Left unset, the minimum height comes from the style and font metrics; 1 puts it well below
    // the row height set here.
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(kTableRowHeight);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // With whole rows selected, every heading has a selected cell under it and would be drawn
    // highlighted.
    table->horizontalHeader()->setHighlightSections(false);
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A view does not take ownership of its delegate, and another call for the same table would
    // create a second one.
    table->setItemDelegate(new CutOffTips(table));
}

QColor stripe_color(int row) { return row % 2 == 0 ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xF2, 0xF2, 0xF2); }

}  // namespace bank_draft
