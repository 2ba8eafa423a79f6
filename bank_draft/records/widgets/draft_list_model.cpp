/*
 * Serves a long list of ids as table rows while holding the texts of only a few windows of them. A
 * text asked of data() goes to window_of(), which finds a kept window or has fetch_window() read
 * it; keep_window() stores the result and drops the window least recently used. These caches are
 * mutable because the reading happens inside the const data(). Sorting moves no rows here: sort()
 * records the choice and signals, and the new order arrives through set_ids() and append_ids().
 */
#include "draft_list_model.h"

#include "app_paths.h"
#include "store/shared_reader.h"
#include "translations.h"
#include "widgets/qt_text.h"
#include "widgets/table_style.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

namespace bank_draft {

DraftListModel::DraftListModel(QObject* parent)
    : QAbstractTableModel(parent),
      // The kept reader: its page cache makes scrolling back and forth cheap,
      // and it follows a register replaced by a restore.
      fetch_([](std::span<const std::int64_t> ids) { return draft_list_window(shared_reader(DB_PATH), ids); })
{
}

void DraftListModel::set_fetch(WindowFetch fetch)
{
    fetch_ = std::move(fetch);
    windows_.clear();
}

void DraftListModel::set_ids(std::vector<std::int64_t> ids, const DraftListRows* first_window)
{
    beginResetModel();
    ids_ = std::move(ids);
    windows_.clear();
    fetched_ = 0;
    // ids_ must be set by now: keep_window() places the rows by looking up their ids in it.
    if (first_window && !ids_.empty())
        keep_window(0, first_window);
    endResetModel();
}

void DraftListModel::append_ids(std::span<const std::int64_t> more)
{
    if (more.empty())
        return;
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
    ids_.insert(ids_.end(), more.begin(), more.end());
    // A last window read short is read again whole.
    if (first % kWindowRows != 0) {
        // A list of 300 rows leaves window 1 with 44. Kept as it is, it would have no entry for
        // the new row 300, which data() looks up at position 44.
        const int partial = first / kWindowRows;
        std::erase_if(windows_, [partial](const Window& w) { return w.index == partial; });
    }
    endInsertRows();
}

std::optional<int> DraftListModel::row_of(std::int64_t id) const
{
    const auto at = std::find(ids_.begin(), ids_.end(), id);
    if (at == ids_.end())
        return std::nullopt;
    return static_cast<int>(at - ids_.begin());
}

// headerData() looks up the heading each time it is asked, so telling the views is enough.
void DraftListModel::relabel() { emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); }

void DraftListModel::sort(int column, Qt::SortOrder order)
{
    const std::optional<int> chosen = column >= 0 && column < columnCount() ? std::optional(column) : std::nullopt;
    // Gives no sort a single form, so that sort(-1, Qt::DescendingOrder) equals the starting state
    // and signals nothing.
    if (!chosen)
        order = Qt::AscendingOrder;
    // The view asks again for the sort it already has (a heading set from
    // code): the database is asked only for a new one.
    if (chosen == sort_column_ && order == sort_order_)
        return;
    // Stored before the signal, as DraftsTab reads both back while handling it.
    sort_column_ = chosen;
    sort_order_ = order;
    emit sort_changed();
}

DraftListModel::Window* DraftListModel::kept(int index) const
{
    for (Window& w : windows_)
        if (w.index == index)
            return &w;
    return nullptr;
}

// Reads the ids of window `index`, cut at the list's end: of 600 ids, window 2 takes positions 512
// to 599. A failed read is kept as an empty window, so the next cell painted does not try again.
DraftListModel::Window& DraftListModel::fetch_window(int index) const
{
    const std::size_t begin = static_cast<std::size_t>(index) * kWindowRows;
    const std::size_t end = std::min(ids_.size(), begin + kWindowRows);
    ++fetched_;
    try {
        const DraftListRows rows = fetch_(std::span<const std::int64_t>(ids_.data() + begin, end - begin));
        return keep_window(index, &rows);
    } catch (const std::exception&) {
        // Painting cannot tell the user; the rows stay empty until the next
        // reload, which says what is wrong.
        return keep_window(index, nullptr);
    }
}

DraftListModel::Window& DraftListModel::keep_window(int index, const DraftListRows* rows) const
{
    const std::size_t begin = static_cast<std::size_t>(index) * kWindowRows;
    const std::size_t end = std::min(ids_.size(), begin + kWindowRows);
    const std::span<const std::int64_t> wanted(ids_.data() + begin, end - begin);

    Window fresh;
    fresh.index = index;
    fresh.cells.resize(wanted.size() * kDraftListCells);
    fresh.present.assign(wanted.size(), false);
    if (rows) {
        // Rows are placed by id, not by their order in `rows`. With 9, 7, 5 wanted and only 9 and
        // 5 found, positions 0 and 2 are filled and 1 stays not present.
        std::unordered_map<std::int64_t, std::size_t> slot;
        slot.reserve(wanted.size());
        for (std::size_t i = 0; i < wanted.size(); ++i)
            slot.emplace(wanted[i], i);
        for (std::size_t r = 0; r < rows->size(); ++r) {
            const auto at = slot.find(rows->id(r));
            if (at == slot.end())
                continue;
            const std::size_t i = at->second;
            fresh.present[i] = true;
            for (std::size_t c = 0; c < kDraftListCells; ++c)
                fresh.cells[i * kDraftListCells + c] = qs(rows->text(r, static_cast<DraftListCell>(c)));
        }
    }
    // Removing an old copy first means that replacing a window does not push out another one.
    std::erase_if(windows_, [index](const Window& w) { return w.index == index; });
    if (windows_.size() >= kKeptWindows)
        windows_.erase(std::min_element(windows_.begin(), windows_.end(),
                                        [](const Window& a, const Window& b) { return a.used < b.used; }));
    fresh.used = ++clock_;
    windows_.push_back(std::move(fresh));
    return windows_.back();
}

const DraftListModel::Window& DraftListModel::window_of(int row) const
{
    const int index = row / kWindowRows;
    // The neighbour the view is about to scroll into is read with this one.
    const int within = row % kWindowRows;
    // Of 600 rows the last window is 2. Row 500 is at position 244 of window 1, past 224, so
    // window 2 is read as well.
    const int last = (rowCount() - 1) / kWindowRows;
    if (within < kMarginRows && index > 0 && !kept(index - 1))
        fetch_window(index - 1);
    else if (within >= kWindowRows - kMarginRows && index < last && !kept(index + 1))
        fetch_window(index + 1);
    // Looked up only now: fetching the neighbour changes windows_, which would leave an earlier
    // pointer dangling, and can even drop this window, which is then read again.
    Window* w = kept(index);
    if (!w)
        w = &fetch_window(index);
    w->used = ++clock_;
    return *w;
}

int DraftListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(ids_.size());
}

int DraftListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(DRAFT_LIST_COLUMNS.size());
}

QVariant DraftListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int col = index.column();
    switch (role) {
        case Qt::DisplayRole: {
            const Window& w = window_of(index.row());
            const std::size_t i = static_cast<std::size_t>(index.row() % kWindowRows);
            // Tested before the id column, so a draft that is gone shows no id either, though
            // id_at() still knows it.
            if (!w.present[i])
                return QString();
            if (col == 0)
                return QString::number(id_at(index.row()));
            return w.cells[i * kDraftListCells + static_cast<std::size_t>(col - 1)];
        }
        // Alignment and stripes need no texts, so only DisplayRole can cause a read.
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(
                (DRAFT_LIST_COLUMNS[static_cast<std::size_t>(col)].align_right ? Qt::AlignRight : Qt::AlignLeft) |
                Qt::AlignVCenter));
        case Qt::BackgroundRole:
            return stripe_color(index.row());
        default:
            return {};
    }
}

QVariant DraftListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return qs(t(DRAFT_LIST_COLUMNS[static_cast<std::size_t>(section)].heading_key));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

}  // namespace bank_draft
