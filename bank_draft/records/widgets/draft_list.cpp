/*
 * Sets up the table over its own DraftListModel, turns selected rows into ids and back, and shares
 * the width among the columns. Row numbers hold only until the model's ids change, so a selection
 * that must outlast a reload travels as ids, out through selected_ids() and back through
 * select_ids(). Two flags govern the widths: fitting_ marks the widget's own resizing, and
 * sized_by_user_ ends it for good.
 */
#include "draft_list.h"

#include "draft_list_model.h"
#include "widgets/table_style.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>

#include <algorithm>
#include <unordered_set>

namespace bank_draft {

DraftList::DraftList(QWidget* parent) : QTableView(parent), model_(new DraftListModel(this))
{
    // Comes before the header is sized: its sections exist only once a model gives the column
    // count.
    setModel(model_);
    style_table(this);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView* header = horizontalHeader();
    header->setMinimumSectionSize(kDraftListMinColumnWidth);
    header->setStretchLastSection(false);
    for (std::size_t c = 0; c < DRAFT_LIST_COLUMNS.size(); ++c)
        header->resizeSection(static_cast<int>(c), DRAFT_LIST_COLUMNS[c].width);
    // Connected after the starting widths are set, which would otherwise count as sizing by the
    // user.
    connect(header, &QHeaderView::sectionResized, this, [this] {
        if (!fitting_)
            sized_by_user_ = true;
    });
    header->viewport()->installEventFilter(this);
    // A heading click sorts by its column, a second reverses, a third goes
    // back to the register's order (newest first).
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSortIndicatorClearable(true);
    // Turning sorting on sorts at once by the indicator's section. As that is -1 by now, it
    // matches the model's starting state and no sort_changed goes out.
    setSortingEnabled(true);
}

int DraftList::row_count() const { return model_->rowCount(); }

std::int64_t DraftList::id_at(int row) const { return model_->id_at(row); }

std::optional<std::int64_t> DraftList::selected_id() const
{
    // The current row can be unselected, for example after a Ctrl+click that takes it out of the
    // selection.
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return model_->id_at(current.row());
    const std::vector<std::int64_t> ids = selected_ids();
    if (ids.empty())
        return std::nullopt;
    return ids.front();
}

std::vector<std::int64_t> DraftList::selected_ids() const
{
    // From the ranges: a whole list selected is a single range, not a
    // model index per row.
    std::vector<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    // unique drops only equal neighbours, so the sort must come first. Ranges of row 7 and then
    // rows 2 to 3 give 2, 3, 7.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<std::int64_t> ids;
    ids.reserve(rows.size());
    for (const int row : rows)
        ids.push_back(model_->id_at(row));
    return ids;
}

std::optional<int> DraftList::row_of(std::int64_t id) const { return model_->row_of(id); }

bool DraftList::select_id(std::int64_t id)
{
    const std::optional<int> row = row_of(id);
    if (!row)
        return false;
    // That row alone, whatever modifier keys are held when it is called.
    selectionModel()->setCurrentIndex(model_->index(*row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(model_->index(*row, 0));
    return true;
}

void DraftList::select_ids(const std::vector<std::int64_t>& ids, std::optional<std::int64_t> current)
{
    if (ids.empty() && !current)
        return;
    // One pass over the list, however many drafts were selected.
    std::unordered_set<std::int64_t> wanted(ids.begin(), ids.end());
    const std::vector<std::int64_t>& listed = model_->ids();
    const int last_column = model_->columnCount() - 1;
    QItemSelection selection;
    std::optional<int> current_row;
    int run_start = -1;
    // Goes one step past the last row so that a run reaching the end is closed too. With 9, 7, 5,
    // 3 listed and 7, 5 wanted, a run starts at row 1 and is closed at row 3 as the range 1 to 2.
    for (int row = 0; row <= static_cast<int>(listed.size()); ++row) {
        const bool in = row < static_cast<int>(listed.size()) && wanted.count(listed[static_cast<std::size_t>(row)]);
        if (in && run_start < 0)
            run_start = row;
        if (!in && run_start >= 0) {
            selection.select(model_->index(run_start, 0), model_->index(row - 1, last_column));
            run_start = -1;
        }
        if (current && row < static_cast<int>(listed.size()) && listed[static_cast<std::size_t>(row)] == *current)
            current_row = row;
    }
    QItemSelectionModel* selected = selectionModel();
    // The current row moves before the selection changes: DraftsTab asks selected_id() on
    // selectionChanged and must find the new current row.
    if (current_row)
        selected->setCurrentIndex(model_->index(*current_row, 0), QItemSelectionModel::NoUpdate);
    selected->select(selection, QItemSelectionModel::ClearAndSelect);
    if (current_row)
        scrollTo(model_->index(*current_row, 0));
}

void DraftList::relabel() { model_->relabel(); }

void DraftList::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    fit_columns();
}

// The listed widths sum to 1330. In a viewport of 1600 the id column gets 40 * 1600 / 1330 = 48,
// and the last gets 112, which is 1600 less the 1488 given to the others. In a narrower viewport
// `room` stays 1330 and the table scrolls sideways.
void DraftList::fit_columns()
{
    if (sized_by_user_)
        return;
    int total = 0;
    for (const DraftListColumn& c : DRAFT_LIST_COLUMNS)
        total += c.width;
    const int room = std::max(total, viewport()->width());
    fitting_ = true;
    int given = 0;
    for (std::size_t c = 0; c < DRAFT_LIST_COLUMNS.size(); ++c) {
        // The last column takes what rounding left, so the row ends at the edge.
        const int width = c + 1 < DRAFT_LIST_COLUMNS.size()
                              ? static_cast<int>(static_cast<long long>(DRAFT_LIST_COLUMNS[c].width) * room / total)
                              : room - given;
        horizontalHeader()->resizeSection(static_cast<int>(c), width);
        given += width;
    }
    fitting_ = false;
}

void DraftList::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    QMetaObject::invokeMethod(this, &DraftList::double_clicked, Qt::QueuedConnection);
}

bool DraftList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonDblClick)
        QMetaObject::invokeMethod(this, &DraftList::double_clicked, Qt::QueuedConnection);
    // Passed on, so the header still handles the click itself.
    return QTableView::eventFilter(watched, event);
}

}  // namespace bank_draft
