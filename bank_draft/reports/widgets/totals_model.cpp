/*
 * Keeps the totals rows in memory and turns them into cell texts, alignments and stripe colours as
 * the view asks. The rows decide the columns: set_rows() derives the currency flag and the column
 * list from them inside one model reset, and data() relies on the three agreeing.
 */
#include "totals_model.h"

#include "translations.h"
#include "widgets/qt_text.h"
#include "widgets/table_style.h"

namespace bank_draft {

namespace {

Qt::Alignment cell_alignment(CellAlign align)
{
    switch (align) {
        case CellAlign::left:
            return Qt::AlignLeft | Qt::AlignVCenter;
        case CellAlign::right:
            return Qt::AlignRight | Qt::AlignVCenter;
        case CellAlign::center:
            // Leaves the switch for the shared return, which also covers a value outside the
            // enumeration.
            break;
    }
    return Qt::AlignCenter;
}

}  // namespace

// The columns are known from the kind alone, so headings and widths exist before the first
// set_rows().
TotalsModel::TotalsModel(TotalsKind kind, QObject* parent)
    : QAbstractTableModel(parent), kind_(kind), columns_(totals_columns(kind))
{
}

int TotalsModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent must report zero.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TotalsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TotalsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    const auto col = static_cast<std::size_t>(index.column());
    switch (role) {
        case Qt::DisplayRole:
            // The flag must match columns_, since the same column number can mean another cell
            // once a currency column is present.
            return qs(totals_cell(rows_[row], kind_, col, by_currency_));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(cell_alignment(columns_[col].align));
        case Qt::BackgroundRole:
            return stripe_color(index.row());
        default:
            return {};
    }
}

QVariant TotalsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return qs(t(columns_[static_cast<std::size_t>(section)].heading_key));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

void TotalsModel::set_rows(std::vector<TotalsRow> rows)
{
    // Views must hear of the reset before the rows or the column count change.
    beginResetModel();
    rows_ = std::move(rows);
    // Reads the member, as the parameter has just been moved from.
    by_currency_ = rows_by_currency(rows_);
    columns_ = totals_columns(kind_, by_currency_);
    endResetModel();
}

void TotalsModel::relabel()
{
    // The last section is inclusive: four columns give 0 to 3, and none would give an invalid -1.
    // Headings are translated on request, so the signal is enough.
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

}  // namespace bank_draft
