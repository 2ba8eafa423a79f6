#include "totals_table.h"

#include "store/shared_reader.h"
#include "totals_model.h"
#include "widgets/table_style.h"

#include <QHeaderView>

#include <algorithm>

namespace bank_draft {

TotalsTable::TotalsTable(TotalsKind kind, QWidget* parent)
    : QTableView(parent), kind_(kind), model_(new TotalsModel(kind, this))
{
    const char* names[] = {"totals_monthly", "totals_payee_monthly", "totals_status_monthly"};
    setObjectName(QString::fromLatin1(names[static_cast<int>(kind)]));
    setModel(model_);
    style_table(this);
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setShowGrid(false);
    setWordWrap(false);
    auto* header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setHighlightSections(false);
    const auto& columns = model_->columns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        setColumnWidth(static_cast<int>(i), columns[i].width);
    // Each column keeps its own minimum width when the user drags a border.
    connect(header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        const auto& cols = model_->columns();
        if (section >= 0 && static_cast<std::size_t>(section) < cols.size() &&
            size < cols[static_cast<std::size_t>(section)].min_width)
            horizontalHeader()->resizeSection(section, cols[static_cast<std::size_t>(section)].min_width);
    });
}

void TotalsTable::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    spread_columns();
}

void TotalsTable::spread_columns()
{
    const auto& columns = model_->columns();
    int base = 0;
    for (const auto& c : columns)
        base += c.width;
    // Below the set widths the columns keep them.
    const int avail = std::max(viewport()->width(), base);
    if (base <= 0)
        return;
    int used = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const bool last = i + 1 == columns.size();
        const int w = last ? avail - used : columns[i].width * avail / base;
        setColumnWidth(static_cast<int>(i), w);
        used += w;
    }
}

void TotalsTable::load()
{
    model_->set_rows(query_totals(shared_reader(), kind_));
}

void TotalsTable::relabel() { model_->relabel(); }

}  // namespace bank_draft
