#include "drafts_tab.h"

#include "app_paths.h"
#include "draft_list.h"
#include "records/draft_list_query.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QItemSelectionModel>
#include <QVBoxLayout>

namespace bank_draft {

DraftsTab::DraftsTab(QWidget* parent) : QWidget(parent), list_(new DraftList(this))
{
    setObjectName(QStringLiteral("drafts_tab"));
    list_->setObjectName(QStringLiteral("drafts_table"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    setFocusProxy(list_);
    connect(list_, &DraftList::double_clicked, this, &DraftsTab::activated);
    list_->installEventFilter(this);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (auto id = list_->selected_id())
            emit selected(*id);
    });
}

std::int64_t DraftsTab::load(const std::string& search)
{
    // The query runs before the table is touched.
    DraftListRows rows = load_draft_list(DB_PATH, search);
    const auto n = static_cast<std::int64_t>(rows.size());
    list_->set_rows(std::move(rows));
    return n;
}

bool DraftsTab::eventFilter(QObject* watched, QEvent* event)
{
    // Return opens the selected draft, as a double-click does.
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            emit activated();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::optional<std::int64_t> DraftsTab::selected_id() const { return list_->selected_id(); }

std::vector<std::int64_t> DraftsTab::selected_ids() const { return list_->selected_ids(); }

bool DraftsTab::select_id(std::int64_t id) { return list_->select_id(id); }

std::optional<std::int64_t> DraftsTab::neighbour_id(std::int64_t id) const
{
    const std::optional<int> row = list_->row_of(id);
    if (!row || list_->row_count() < 2)
        return std::nullopt;
    return list_->id_at(*row + 1 < list_->row_count() ? *row + 1 : *row - 1);
}

void DraftsTab::relabel() { list_->relabel(); }

std::optional<std::pair<int, bool>> DraftsTab::sort_column() const
{
    const QHeaderView* header = list_->horizontalHeader();
    const int column = header->sortIndicatorSection();
    if (column < 0 || column >= header->count())
        return std::nullopt;
    return std::pair{column, header->sortIndicatorOrder() == Qt::DescendingOrder};
}

void DraftsTab::set_context_actions(const QList<QAction*>& actions)
{
    for (QAction* old : list_->actions()) {
        list_->removeAction(old);
        delete old;
    }
    for (QAction* action : actions) {
        action->setParent(list_);
        list_->addAction(action);
    }
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void DraftsTab::sort_by(int column, bool descending)
{
    if (column >= 0 && column < list_->horizontalHeader()->count())
        list_->sortByColumn(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

}  // namespace bank_draft
