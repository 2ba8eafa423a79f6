#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QPushButton;
class QTableView;

namespace bank_draft {

class DueDatesModel;
class LatestRequest;
class LoadingNote;
struct DueDraft;

// The notebook's due-dates tab: the drafts still to be paid, grouped as
// overdue, due this week, in the next 30 days, later, and with a due date
// that cannot be read, with the Mark as Paid command. A group folds and
// unfolds by a click on its heading, Space on the heading, or Left and Right
// on any of its rows.
class DueDatesTab : public QWidget {
    Q_OBJECT
public:
    explicit DueDatesTab(QWidget* parent = nullptr);

    // Reads the register again against today's date, off the GUI thread; the
    // result replaces every row and drops the selection when it comes, and a
    // newer load replaces one still running. A loading line shows over the
    // rows meanwhile; a failure is told in an error box.
    void load();
    // A load started and not yet shown.
    bool loading() const;
    // The draft single-draft commands act on: the current row when it is a
    // selected draft, else the first selected draft.
    std::optional<std::int64_t> selected_id() const;
    // Every selected draft, in the tab's order.
    std::vector<std::int64_t> selected_ids() const;
    // Selects the row of `id`; false when the tab does not show it. During a
    // load the draft is selected again once the new rows are shown.
    bool select_id(std::int64_t id);
    void relabel();
    // The command: asks, then stores the paid status of the current language
    // and tells marked_paid(). Warns when no draft is selected.
    void mark_paid();
    // Folds or unfolds a group; the selected draft stays selected when it is
    // still shown, else the group's heading becomes the current row.
    void set_group_folded(std::size_t group, bool folded);
    bool group_folded(std::size_t group) const;

signals:
    // A draft's row became the selection.
    void selected(qint64 id);
    // A double-click or Return on a draft's row.
    void activated(qint64 id);
    // A draft was marked as paid: every view needs reloading.
    void marked_paid();
    // A load's result is shown.
    void loaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _span_headings();
    // The draft of the selected row; none when no draft's row is selected.
    const DueDraft* _selected() const;

    DueDatesModel* model_;
    QTableView* table_;
    QPushButton* mark_paid_;
    std::optional<quint64> last_fold_press_;  // event time of the last press that folded or unfolded
    LatestRequest* request_;
    LoadingNote* loading_;
    std::optional<std::int64_t> select_after_load_;
};

}  // namespace bank_draft
