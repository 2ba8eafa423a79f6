#pragma once

#include <QStyledItemDelegate>

namespace bank_draft {

// Draws cells as usual; a tooltip over a cell whose text the column cuts off
// shows the whole text, and over any other cell none.
class CutOffTips : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

}  // namespace bank_draft
