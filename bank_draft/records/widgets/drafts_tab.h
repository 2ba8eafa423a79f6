#pragma once

#include <QList>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAction;

namespace bank_draft {

class DraftList;

// The notebook's drafts tab: the draft list with its scroll bars. It tells
// which draft is selected and when the user activates the list (a
// double-click anywhere on it).
class DraftsTab : public QWidget {
    Q_OBJECT
public:
    explicit DraftsTab(QWidget* parent = nullptr);

    // Refills the list with the drafts that match `search` and returns how
    // many it shows; the selection is dropped. When the query fails the list
    // keeps its rows and the Error passes on.
    std::int64_t load(const std::string& search);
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
    // A row became the selection.
    void selected(qint64 id);
    // A double-click on the list, after the click has selected its row, or
    // Return in it.
    void activated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DraftList* list_;
};

}  // namespace bank_draft
