#pragma once

#include "records/draft_list_query.h"

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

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

// The draft list as the database orders it: the rows are the ids of the
// last list query, and a row's texts are read only when a view asks for
// them, a window of rows at a time, so that what the list holds does not
// grow with the register. A few windows are kept; the oldest goes first.
// A draft deleted since the ids were read shows empty cells until the next
// reload. Striped. The sort the user chose is kept here and asked of the
// database by whoever fills the model (see sort_changed).
class DraftListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kWindowRows = 256;
    static constexpr std::size_t kKeptWindows = 8;
    // A window fetched as well when a row this close to its edge is shown.
    static constexpr int kMarginRows = 32;

    // The rows of a window of drafts, found by DraftListRows::find.
    using WindowFetch = std::function<DraftListRows(std::span<const std::int64_t> ids)>;

    // Windows are read from the register at DB_PATH on its kept read
    // connection, unless set_fetch says otherwise.
    explicit DraftListModel(QObject* parent = nullptr);
    void set_fetch(WindowFetch fetch);

    // Replaces every row by the drafts `ids`, in that order; views lose their
    // selection and every kept window goes. `first_window`, when given, holds
    // the rows of the first window's drafts, read already.
    void set_ids(std::vector<std::int64_t> ids, const DraftListRows* first_window = nullptr);
    // Adds rows after the last: the rest of a list shown first screen first.
    void append_ids(std::span<const std::int64_t> more);
    const std::vector<std::int64_t>& ids() const { return ids_; }
    std::int64_t id_at(int row) const { return ids_[static_cast<std::size_t>(row)]; }
    std::optional<int> row_of(std::int64_t id) const;
    // Headings in the current language.
    void relabel();
    // The windows read since the last set_ids, for those who watch the cost.
    std::size_t windows_fetched() const { return fetched_; }

    // The sort the user chose: a column (0 is the id, then the cells in
    // DraftListCell order) and its direction; none is the register's order.
    std::optional<int> sort_column() const { return sort_column_; }
    bool sort_descending() const { return sort_order_ == Qt::DescendingOrder; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Keeps the choice (a column below 0 is the register's order) and tells
    // it; the rows change when the database has ordered them.
    void sort(int column, Qt::SortOrder order) override;

signals:
    void sort_changed();

private:
    struct Window {
        int index = -1;
        std::uint64_t used = 0;
        std::vector<QString> cells;  // kDraftListCells a row
        std::vector<bool> present;   // false for a draft gone since
    };
    const Window& window_of(int row) const;
    Window& fetch_window(int index) const;
    // Keeps window `index` made of `rows` (none: it could not be read).
    Window& keep_window(int index, const DraftListRows* rows) const;
    Window* kept(int index) const;

    WindowFetch fetch_;
    std::vector<std::int64_t> ids_;
    mutable std::vector<Window> windows_;
    mutable std::uint64_t clock_ = 0;
    mutable std::size_t fetched_ = 0;
    std::optional<int> sort_column_;
    Qt::SortOrder sort_order_ = Qt::AscendingOrder;
};

}  // namespace bank_draft
