#pragma once

#include <QTableView>

#include <cstdint>
#include <optional>
#include <vector>

namespace bank_draft {

class DraftListModel;

// The drafts table of the main window: rows selected by Shift/Ctrl click,
// Shift+arrows or Ctrl+A, one of them current; the
// thirteen columns with their widths and alignments, striped rows. Wider than
// the columns' sum, the table shares the room out among them in proportion,
// until the user sizes a column by hand.
class DraftList : public QTableView {
    Q_OBJECT
public:
    explicit DraftList(QWidget* parent = nullptr);

    // The rows, as ids in the list's order; their texts are read as shown.
    DraftListModel* list_model() const { return model_; }
    int row_count() const;
    std::int64_t id_at(int row) const;
    std::optional<int> row_of(std::int64_t id) const;
    // The draft the single-draft commands act on: the current row when it is
    // selected, else the first selected row; none without a selection.
    std::optional<std::int64_t> selected_id() const;
    // Every selected draft, in the list's order.
    std::vector<std::int64_t> selected_ids() const;
    // Selects the row of `id`; false when the list does not show it.
    bool select_id(std::int64_t id);
    // Selects the rows of `ids` that the list shows, `current` the current
    // one when shown, and scrolls to it: a selection put back after the rows
    // were read again.
    void select_ids(const std::vector<std::int64_t>& ids, std::optional<std::int64_t> current);
    void relabel();

signals:
    // A double-click anywhere on the table: a row, a heading or empty space.
    // Queued, so that the click's own handling (selecting the row) is done.
    void double_clicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit_columns();

    DraftListModel* model_;
    bool fitting_ = false;
    bool sized_by_user_ = false;
};

}  // namespace bank_draft
