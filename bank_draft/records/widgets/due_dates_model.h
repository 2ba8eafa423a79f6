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
// its name, count and total, then its drafts unless the group is folded.
// Texts are converted only for the rows the view paints.
class DueDatesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces every row; views lose their selection. A group the user folded
    // or unfolded stays so; the others take their starting state.
    void set_groups(DueDates groups);
    bool folded(std::size_t group) const;
    // Resets the model when the state changes.
    void set_folded(std::size_t group, bool folded);
    // The group of a heading or draft row; none outside the table.
    std::optional<std::size_t> group_at(int row) const;
    // The heading row of `group`; none when the group is empty.
    std::optional<int> heading_row(std::size_t group) const;
    // The draft shown at `row`; none for a heading row. A draft of a folded
    // group has no row.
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
    void _count_rows();

    DueDates groups_;
    std::array<int, kDueGroups> first_row_{};  // heading row of each group, -1 when it is empty
    int rows_ = 0;
    std::array<std::optional<bool>, kDueGroups> chosen_fold_{};  // the user's choice, kept across reloads
};

}  // namespace bank_draft
