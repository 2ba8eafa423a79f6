#include "draft_list_model.h"

#include "records/draft_list_order.h"
#include "settings.h"
#include "translations.h"
#include "widgets/qt_text.h"
#include "widgets/table_style.h"

#include <algorithm>

namespace bank_draft {

void DraftListModel::set_rows(DraftListRows rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    apply_sort();
    endResetModel();
}

void DraftListModel::apply_sort()
{
    order_.clear();
    if (sort_column_ >= 0 && sort_column_ < columnCount())
        order_ = draft_list_order(rows_, sort_column_, sort_order_ == Qt::DescendingOrder, LANG);
}

void DraftListModel::sort(int column, Qt::SortOrder order)
{
    sort_column_ = column;
    sort_order_ = order;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<std::int64_t> ids;
    ids.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex& i : before)
        ids.push_back(id_at(i.row()));
    apply_sort();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const std::optional<int> row = row_of(ids[static_cast<std::size_t>(i)]);
        after.push_back(row ? index(*row, before[i].column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

std::optional<int> DraftListModel::row_of(std::int64_t id) const
{
    const std::optional<std::size_t> found = rows_.find(id);
    if (!found)
        return std::nullopt;
    if (order_.empty())
        return static_cast<int>(*found);
    const auto at = std::find(order_.begin(), order_.end(), static_cast<std::uint32_t>(*found));
    return static_cast<int>(at - order_.begin());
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
            const std::size_t row = source(index.row());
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
