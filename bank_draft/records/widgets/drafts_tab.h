#pragma once

#include <QList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAction;

namespace bank_draft {

class DraftList;
class DraftListRows;
class LatestRequest;
class QueryCancel;
struct DraftListRequest;

// The notebook's drafts tab: the draft list with its scroll bars. It tells
// which draft is selected and when the user activates the list (a
// double-click anywhere on it).
class DraftsTab : public QWidget {
    Q_OBJECT
public:
    // The ids a request lists, in its order, read over the whole register;
    // `first_screen` as draft_list_ids tells it. Runs on a worker thread.
    using IdsQuery = std::function<std::vector<std::int64_t>(
        const DraftListRequest& request, QueryCancel& cancel,
        const std::function<void(const std::vector<std::int64_t>&)>& first_screen)>;

    // Lists from the register at DB_PATH unless set_ids_query says otherwise.
    explicit DraftsTab(QWidget* parent = nullptr);
    ~DraftsTab() override;
    void set_ids_query(IdsQuery query);

    // Starts refilling the list with the drafts that match `search`, in the
    // sort in use, off the GUI thread; the selection is dropped when the rows
    // arrive. A load or sort begun meanwhile replaces it, and it never
    // shows. The first screen may come before the rest (counting()); then
    // filled(). When the query fails the list keeps its rows and an error
    // box says why.
    void load(const std::string& search);
    // Reads the list again for the search and sort in use, as a sort does:
    // the selected drafts are selected again once the rows arrive. For a
    // change made elsewhere, which must not cost the user their place.
    void reload();
    // A load or sort whose rows have not all arrived.
    bool loading() const;
    // The search of the last load, trimmed as the query trims it.
    const std::string& search() const { return search_; }
    // The draft single-draft commands act on (see DraftList::selected_id).
    std::optional<std::int64_t> selected_id() const;
    // Every selected draft, in the list's order.
    std::vector<std::int64_t> selected_ids() const;
    // Selects the row of `id`; false when the list does not show it.
    bool select_id(std::int64_t id);
    // The draft listed after `id`, or before it when it is the last: the one
    // to select once `id` is gone.
    std::optional<std::int64_t> neighbour_id(std::int64_t id) const;
    // Headings in the current language.
    void relabel();
    // The column the list is sorted by and whether downwards; none while it
    // shows the register's own order.
    std::optional<std::pair<int, bool>> sort_column() const;
    // Sorts by `column` as a heading click would.
    void sort_by(int column, bool descending);
    // The list's right-click (and menu key) entries, replacing the previous
    // ones, which are deleted; the tab takes them.
    void set_context_actions(const QList<QAction*>& actions);

signals:
    // Every row of the last load is known: `shown` of the `in_register`
    // drafts the register holds.
    void filled(qint64 shown, qint64 in_register);
    // The first screen of rows is shown; the count is still to come.
    void counting();
    // A row became the selection.
    void selected(qint64 id);
    // A double-click on the list, after the click has selected its row, or
    // Return in it.
    void activated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Loaded {
        std::vector<std::int64_t> ids;
        std::int64_t in_register = 0;
        // The first window's rows, unless the first screen brought them.
        std::shared_ptr<DraftListRows> first_window;
    };
    // Reads the ids again; `keep_selection` puts the selected drafts back
    // once they arrive, as a sort does.
    void start_query(bool keep_selection);
    void show_first_screen(const std::vector<std::int64_t>& ids, const DraftListRows& rows);
    void finish(Loaded loaded);

    DraftList* list_;
    LatestRequest* request_;
    IdsQuery query_;
    std::string search_;
    bool loaded_once_ = false;
    // The request whose first screen may be shown; older ones are dropped.
    quint64 serial_ = 0;
    bool first_shown_ = false;
    // What to select again when the rows of a sort arrive.
    std::optional<std::pair<std::vector<std::int64_t>, std::optional<std::int64_t>>> reselect_;
};

}  // namespace bank_draft
