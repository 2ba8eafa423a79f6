#pragma once

#include "records/due_dates.h"

#include <QAbstractTableModel>

#include <array>
#include <cstdint>
#include <optional>

namespace bank_draft {

// The width in pixels of column `column` of the due-dates table.
int due_dates_column_width(int column);

// The due-dates table: for each group that has drafts, a heading row with
// its name, count and total, then its drafts. Texts are converted only for
// the rows the view paints.
class DueDatesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces every row; views lose their selection.
    void set_groups(DueDates groups);
    // The draft shown at `row`; none for a heading row.
    const DueDraft* draft_at(int row) const;
    std::optional<int> row_of(std::int64_t id) const;
    // The heading rows, in order.
    std::vector<int> heading_rows() const;
    void relabel();

    // A heading row cannot be selected.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // The group at `row` and the draft's index in it, -1 for its heading.
    std::pair<std::size_t, int> locate(int row) const;

    DueDates groups_;
    std::array<int, kDueGroups> first_row_{};  // heading row of each group, -1 when it is empty
    int rows_ = 0;
};

}  // namespace bank_draft
