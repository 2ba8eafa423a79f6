#pragma once

#include "records/draft_list_query.h"

#include <QAbstractTableModel>

#include <array>
#include <cstdint>
#include <optional>

namespace bank_draft {

// One column of the draft list: its name, heading key, width in pixels and
// whether its cells are aligned right.
struct DraftListColumn {
    const char* name;
    const char* heading_key;
    int width;
    bool align_right;
};

inline constexpr std::array<DraftListColumn, 13> DRAFT_LIST_COLUMNS = {{
    {"id", "hdr_id", 40, true},
    {"serial", "hdr_serial", 100, false},
    {"date", "hdr_date", 90, false},
    {"due_date", "hdr_due_date", 90, false},
    {"payee", "hdr_payee", 180, false},
    {"amount", "hdr_amount", 100, true},
    {"currency", "hdr_currency", 65, false},
    {"bank_name", "hdr_bank", 150, false},
    {"drawer_name", "hdr_drawer", 150, false},
    {"invoice_number", "hdr_invoice_number", 110, false},
    {"invoice_date", "hdr_invoice_date", 90, false},
    {"status", "hdr_status", 75, false},
    {"good_print", "history_hdr_good", 90, false},
}};

inline constexpr int kDraftListMinColumnWidth = 40;

// The rows of the last list query: in the query's order, or sorted by the
// column the user chose, a choice kept across reloads. Striped; texts
// converted only for the rows the view paints.
class DraftListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces every row, in the sort in use; views lose their selection.
    void set_rows(DraftListRows rows);
    std::int64_t id_at(int row) const { return rows_.id(source(row)); }
    std::optional<int> row_of(std::int64_t id) const;
    // Headings in the current language.
    void relabel();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // A column below 0 goes back to the query's order. The selection stays
    // on its draft.
    void sort(int column, Qt::SortOrder order) override;

private:
    std::size_t source(int row) const
    {
        return order_.empty() ? static_cast<std::size_t>(row) : order_[static_cast<std::size_t>(row)];
    }
    void apply_sort();

    DraftListRows rows_;
    int sort_column_ = -1;
    Qt::SortOrder sort_order_ = Qt::AscendingOrder;
    std::vector<std::uint32_t> order_;  // view row -> query row; empty in the query's order
};

}  // namespace bank_draft
