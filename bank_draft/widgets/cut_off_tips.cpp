/*
 * Decides at hover time whether a cell's text fits its column, measuring it with the view's own
 * style and the cell's font.
 */
#include "cut_off_tips.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

namespace bank_draft {

bool CutOffTips::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                           const QModelIndex& index)
{
    if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QStyleOptionViewItem cell = option;
    // Fills the copy with the index's text and font, which the measurements below rely on.
    initStyleOption(&cell, index);
    const QStyle* style = view->style();
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, view);
    // The view keeps this margin on each side of a cell's text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &cell, view) + 1;
    // With a text rectangle 100 wide and a margin of 3, 94 pixels remain: a 95-pixel text gets a
    // tip, a 94-pixel one none.
    if (!cell.text.isEmpty() && cell.fontMetrics.horizontalAdvance(cell.text) > text.width() - 2 * margin)
        QToolTip::showText(event->globalPos(), cell.text, view->viewport(), option.rect);
    else
        QToolTip::hideText();
    return true;
}

}  // namespace bank_draft
