/*
 * Shows the due drafts in a table and handles folding, selection and the paid command. load()
 * reads the groups on a worker through request_, and its handlers pass them to the model or report
 * the failure. A model reset drops the view's selection, so set_group_folded and load() put one
 * draft back through select_id, which also notes the id in select_after_load_ while a load runs.
 * Mouse presses and keys pass through eventFilter before the table acts on them. To select a draft
 * in the new rows, call select_id after load(), since load() forgets any id noted earlier.
 */
#include "due_dates_tab.h"

#include "app_paths.h"
#include "due_dates_model.h"
#include "records/draft_store.h"
#include "settings.h"
#include "store/amount_format.h"
#include "translations.h"
#include "widgets/command_guard.h"
#include "widgets/latest_request.h"
#include "widgets/loading_note.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"
#include "widgets/table_style.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

namespace bank_draft {

DueDatesTab::DueDatesTab(QWidget* parent)
    : QWidget(parent),
      model_(new DueDatesModel(this)),
      table_(new QTableView(this)),
      mark_paid_(new QPushButton(this)),
      request_(new LatestRequest(this)),
      loading_(new LoadingNote(table_->viewport(), QStringLiteral("due_dates_loading")))
{
    // loading_ is built on the table's viewport, so table_ must stay declared before it in the
    // class.
    setObjectName(QStringLiteral("due_dates_tab"));
    table_->setObjectName(QStringLiteral("due_dates_table"));
    mark_paid_->setObjectName(QStringLiteral("btn_mark_paid"));
    mark_paid_->setAutoDefault(false);

    // The model comes first: it gives the header the columns that are resized below, and setModel
    // creates the selection model that is connected to further down.
    table_->setModel(model_);
    style_table(table_);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView* header = table_->horizontalHeader();
    header->setStretchLastSection(true);
    for (int c = 0; c < model_->columnCount(); ++c)
        header->resizeSection(c, due_dates_column_width(c));

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 4, 0, 4);
    bar->addWidget(mark_paid_);
    bar->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(table_, 1);

    connect(mark_paid_, &QPushButton::clicked, this, [this] { run_command(this, [this] { mark_paid(); }); });
    // activated: a double-click, or Return on the current row.
    connect(table_, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        if (const DueDraft* d = model_->draft_at(index.row()))
            emit activated(d->id);
    });
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (const std::optional<std::int64_t> id = selected_id())
            emit selected(*id);
    });
    connect(model_, &QAbstractItemModel::modelReset, this, &DueDatesTab::_span_headings);
    // Keys arrive at the table and mouse presses at its viewport, so both are watched.
    table_->installEventFilter(this);
    table_->viewport()->installEventFilter(this);
    relabel();
}

bool DueDatesTab::group_folded(std::size_t group) const { return model_->folded(group); }

void DueDatesTab::set_group_folded(std::size_t group, bool folded)
{
    // Read before the fold, because the model reset clears the selection. Only this one draft
    // comes back: a wider selection shrinks to it.
    const std::optional<std::int64_t> keep = selected_id();
    model_->set_folded(group, folded);
    if (keep && select_id(*keep))
        return;
    // Reached when nothing was selected or the draft went out of sight. A heading cannot be
    // selected, so this only moves the current row.
    if (const auto heading = model_->heading_row(group))
        table_->setCurrentIndex(model_->index(*heading, 0));
}

bool DueDatesTab::eventFilter(QObject* watched, QEvent* event)
{
    // A press on a heading folds or unfolds its group and goes no further, so
    // that the selected draft stays selected.
    if (watched == table_->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int row = table_->indexAt(mouse->position().toPoint()).row();
        const auto group = model_->group_at(row);
        if (!group || model_->draft_at(row) || mouse->button() != Qt::LeftButton)
            return QWidget::eventFilter(watched, event);
        // A double-click is one fold: the double-click event does nothing,
        // and a second press that comes with it is not taken either.
        const bool second = last_fold_press_ && mouse->timestamp() >= *last_fold_press_ &&
                            mouse->timestamp() - *last_fold_press_ <
                                static_cast<quint64>(QApplication::doubleClickInterval());
        // With a double-click interval of 400 ms, a fold at 1000 makes a press at 1200 a second
        // one, while a press at 1450 folds again. The >= test above keeps the unsigned subtraction
        // from wrapping round if an event time is earlier than the stored one.
        if (event->type() == QEvent::MouseButtonPress && !second) {
            last_fold_press_ = mouse->timestamp();
            set_group_folded(*group, !model_->folded(*group));
        }
        return true;
    }
    if (watched != table_ || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Arrow keys can carry the keypad flag, so it does not count as a modifier here.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const int row = table_->currentIndex().row();
    const auto group = model_->group_at(row);
    if (!group)
        return false;
    const bool heading = !model_->draft_at(row);
    switch (key->key()) {
        case Qt::Key_Left:
            if (!model_->folded(*group)) {
                // With the selection gone, set_group_folded has no draft to keep and makes the
                // heading current, even if the selected draft was in another group.
                table_->clearSelection();  // its drafts go out of sight
                set_group_folded(*group, true);
            } else if (const auto h = model_->heading_row(*group)) {
                table_->setCurrentIndex(model_->index(*h, 0));
            }
            return true;
        case Qt::Key_Right:
            if (model_->folded(*group))
                set_group_folded(*group, false);
            return true;
        case Qt::Key_Space:
            if (!heading)
                return false;
            set_group_folded(*group, !model_->folded(*group));
            return true;
        default:
            return false;
    }
}

void DueDatesTab::load()
{
    select_after_load_.reset();
    loading_->set_loading(true);
    // The path, date and thread count are captured here, before the work starts. An ideal count of
    // 16 is cut to 4, while 2 stays 2.
    request_->start(
        [db_path = DB_PATH, today = due_dates_today(),
         threads = std::clamp(QThread::idealThreadCount(), 1, 4)](QueryCancel& cancel) {
            return std::make_shared<DueDates>(query_due_dates(db_path, today, cancel, threads));
        },
        [this](const std::shared_ptr<DueDates>& groups) {
            loading_->set_loading(false);
            // The pointer is const but the groups behind it are not, so they can be moved into the
            // model.
            model_->set_groups(std::move(*groups));
            _span_headings();
            // Looked up only now that the new rows are in place. An id that is gone, or that sits
            // in a folded group, leaves nothing selected. loaded() comes last so that its
            // receivers find the selection already restored.
            if (const auto keep = std::exchange(select_after_load_, std::nullopt))
                select_id(*keep);
            emit loaded();
        },
        [this](const std::exception_ptr& error) {
            // The old rows stay. The error is thrown again inside run_command so that it is
            // handled like that of a failing command.
            loading_->set_loading(false);
            select_after_load_.reset();
            run_command(this, [error] { std::rethrow_exception(error); });
        });
}

bool DueDatesTab::loading() const { return request_->busy(); }

void DueDatesTab::_span_headings()
{
    // Spans belong to row numbers, and a fold or load moves the headings, so the old ones are
    // cleared first.
    table_->clearSpans();
    for (int row : model_->heading_rows())
        table_->setSpan(row, 0, 1, model_->columnCount());
}

const DueDraft* DueDatesTab::_selected() const
{
    // The current row need not be selected, for instance after a Ctrl+click that deselects it;
    // then the topmost selected draft counts. With rows 7, 3 and 5 selected and row 9 current, the
    // draft at row 3 is returned.
    const QModelIndex current = table_->currentIndex();
    if (current.isValid() && table_->selectionModel()->isRowSelected(current.row(), QModelIndex()))
        if (const DueDraft* d = model_->draft_at(current.row()))
            return d;
    std::vector<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        if (model_->draft_at(index.row()))
            rows.push_back(index.row());
    return rows.empty() ? nullptr : model_->draft_at(*std::min_element(rows.begin(), rows.end()));
}

std::vector<std::int64_t> DueDatesTab::selected_ids() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // selectedRows() promises no order, so the row numbers are sorted to get that of the table.
    std::sort(rows.begin(), rows.end());
    std::vector<std::int64_t> ids;
    for (const int row : rows)
        if (const DueDraft* d = model_->draft_at(row))
            ids.push_back(d->id);
    return ids;
}

std::optional<std::int64_t> DueDatesTab::selected_id() const
{
    const DueDraft* d = _selected();
    return d ? std::optional<std::int64_t>(d->id) : std::nullopt;
}

bool DueDatesTab::select_id(std::int64_t id)
{
    // Noted even when the rows shown now lack the id, so false during a load does not rule out
    // that the draft is selected later. The old rows are still tried at once.
    if (request_->busy())
        select_after_load_ = id;
    const std::optional<int> row = model_->row_of(id);
    if (!row)
        return false;
    // That row alone, whatever modifier keys are held when it is called.
    table_->selectionModel()->setCurrentIndex(model_->index(*row, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table_->scrollTo(model_->index(*row, 0));
    return true;
}

void DueDatesTab::relabel()
{
    mark_paid_->setText(qs(t("btn_mark_paid")));
    model_->relabel();
    loading_->relabel();
}

void DueDatesTab::mark_paid()
{
    const DueDraft* d = _selected();
    if (!d) {
        dialogs().warning(this, qs(t("warn_no_selection")), qs(t("warn_select_mark_paid")));
        return;
    }
    std::string amount = fmt_amount(d->amount, 3, LANG);
    if (!d->currency().empty())
        amount += " " + std::string(d->currency());
    if (!dialogs().ask_yes_no(this, qs(t("confirm_title")),
                              qs(t("confirm_mark_paid", {{"serial", std::string(d->serial())}, {"amount", amount}}))))
        return;
    // If this throws, marked_paid() is not emitted. The rows are not changed here: the draft keeps
    // its place until the next load.
    mark_draft_paid(DB_PATH, d->id);
    emit marked_paid();
}

}  // namespace bank_draft
