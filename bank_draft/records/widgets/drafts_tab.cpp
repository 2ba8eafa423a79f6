#include "drafts_tab.h"

#include "app_paths.h"
#include "draft_list.h"
#include "draft_list_model.h"
#include "query_cancel.h"
#include "records/draft_list_query.h"
#include "records/draft_store.h"
#include "settings.h"
#include "store/cancel_scope.h"
#include "store/database.h"
#include "store/text_format.h"
#include "widgets/command_guard.h"
#include "widgets/latest_request.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QItemSelectionModel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <span>

namespace bank_draft {
namespace {

// What the first delivery holds: a window of rows, more than a tall screen,
// read on the worker with the ids so that the list shows at once.
constexpr std::size_t kFirstScreenRows = DraftListModel::kWindowRows;

// The rows of the first window of `ids`, read on the worker.
std::shared_ptr<DraftListRows> first_window_of(Connection& conn, const std::vector<std::int64_t>& ids,
                                               QueryCancel& cancel)
{
    cancel.throw_if_cancelled();
    const std::size_t n = std::min(ids.size(), kFirstScreenRows);
    if (n == 0)
        return std::make_shared<DraftListRows>();
    return std::make_shared<DraftListRows>(draft_list_window(conn, std::span(ids.data(), n)));
}

DraftsTab::IdsQuery register_ids_query()
{
    return [db = DB_PATH](const DraftListRequest& request, QueryCancel& cancel,
                          const std::function<void(const std::vector<std::int64_t>&)>& first_screen) {
        Connection conn(db);
        CancelScope scope(cancel, conn);
        return draft_list_ids(conn, request, cancel, first_screen, kFirstScreenRows);
    };
}

}  // namespace

DraftsTab::DraftsTab(QWidget* parent)
    : QWidget(parent), list_(new DraftList(this)), request_(new LatestRequest(this))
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
    // A heading click asks the database for the new order; before the first
    // load there is nothing to order yet.
    connect(list_->list_model(), &DraftListModel::sort_changed, this, [this] {
        if (loaded_once_)
            start_query(true);
    });
}

DraftsTab::~DraftsTab() = default;

void DraftsTab::set_ids_query(IdsQuery query) { query_ = std::move(query); }

void DraftsTab::load(const std::string& search)
{
    search_ = trimmed(search);
    loaded_once_ = true;
    start_query(false);
}

void DraftsTab::reload()
{
    if (loaded_once_)
        start_query(true);
}

bool DraftsTab::loading() const { return request_->busy(); }

void DraftsTab::start_query(bool keep_selection)
{
    const DraftListModel* model = list_->list_model();
    DraftListRequest request{search_, model->sort_column(), model->sort_descending(), LANG};
    // The register at the time of asking: a test or a restore may point
    // DB_PATH elsewhere before the worker runs.
    const IdsQuery query = query_ ? query_ : register_ids_query();
    const std::string db = DB_PATH;
    if (keep_selection) {
        // A sort begun while another was arriving keeps what was to be put back.
        if (!reselect_ || !request_->busy())
            reselect_.emplace(list_->selected_ids(), list_->selected_id());
    } else {
        reselect_.reset();
    }
    const quint64 serial = ++serial_;
    first_shown_ = false;
    QPointer<DraftsTab> self(this);
    request_->start(
        [query, request, db, self, serial](QueryCancel& cancel) {
            // The rows of the first window come with the ids: the GUI thread
            // then paints without reading. Not interrupted: it reads a window.
            Connection rows_conn(db);
            bool first_sent = false;
            const auto first_screen = [&rows_conn, &cancel, &first_sent, self,
                                       serial](const std::vector<std::int64_t>& ids) {
                std::shared_ptr<DraftListRows> rows = first_window_of(rows_conn, ids, cancel);
                first_sent = true;
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [self, serial, ids, rows] {
                        if (self && self->serial_ == serial && self->loading())
                            self->show_first_screen(ids, *rows);
                    },
                    Qt::QueuedConnection);
            };
            Loaded loaded;
            loaded.ids = query(request, cancel, first_screen);
            cancel.throw_if_cancelled();
            if (!first_sent)
                loaded.first_window = first_window_of(rows_conn, loaded.ids, cancel);
            // The whole register's count only matters beside a search's.
            loaded.in_register = request.search.empty() ? static_cast<std::int64_t>(loaded.ids.size())
                                                        : count_drafts(db);
            return loaded;
        },
        [this](Loaded loaded) { finish(std::move(loaded)); },
        [this](const std::exception_ptr& error) {
            reselect_.reset();
            run_command(this, [error] { std::rethrow_exception(error); });
        });
}

void DraftsTab::show_first_screen(const std::vector<std::int64_t>& ids, const DraftListRows& rows)
{
    first_shown_ = true;
    list_->list_model()->set_ids(ids, &rows);
    emit counting();
}

void DraftsTab::finish(Loaded loaded)
{
    DraftListModel* model = list_->list_model();
    const std::vector<std::int64_t>& shown = model->ids();
    // The first screen stays as it is, selection and scrolling with it, when
    // the whole list begins with it.
    if (first_shown_ && shown.size() <= loaded.ids.size() &&
        std::equal(shown.begin(), shown.end(), loaded.ids.begin()))
        model->append_ids(std::span(loaded.ids).subspan(shown.size()));
    else
        model->set_ids(std::move(loaded.ids), loaded.first_window.get());
    first_shown_ = false;
    if (reselect_) {
        const auto [ids, current] = std::move(*reselect_);
        reselect_.reset();
        list_->select_ids(ids, current);
    }
    emit filled(static_cast<qint64>(model->ids().size()), static_cast<qint64>(loaded.in_register));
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
