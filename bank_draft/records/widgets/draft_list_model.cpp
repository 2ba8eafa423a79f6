#include "draft_list_model.h"

#include "translations.h"
#include "widgets/qt_text.h"
#include "widgets/table_style.h"

namespace bank_draft {

void DraftListModel::set_rows(DraftListRows rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

std::optional<int> DraftListModel::row_of(std::int64_t id) const
{
    const std::optional<std::size_t> row = rows_.find(id);
    return row ? std::optional<int>(static_cast<int>(*row)) : std::nullopt;
}

void DraftListModel::relabel() { emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); }

int DraftListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DraftListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(DRAFT_LIST_COLUMNS.size());
}

QVariant DraftListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int col = index.column();
    switch (role) {
        case Qt::DisplayRole: {
            const auto row = static_cast<std::size_t>(index.row());
            return col == 0 ? QString::number(rows_.id(row)) : qs(rows_.text(row, static_cast<DraftListCell>(col - 1)));
        }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(
                (DRAFT_LIST_COLUMNS[static_cast<std::size_t>(col)].align_right ? Qt::AlignRight : Qt::AlignLeft) |
                Qt::AlignVCenter));
        case Qt::BackgroundRole:
            return stripe_color(index.row());
        default:
            return {};
    }
}

QVariant DraftListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return qs(t(DRAFT_LIST_COLUMNS[static_cast<std::size_t>(section)].heading_key));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

}  // namespace bank_draft
