/*
 * Lays the groups of due drafts out as one flat table, turning a row number into a group and a
 * place inside it when asked. set_groups and set_folded change the layout inside a model reset and
 * have _count_rows work out again where each heading stands. The row lookups and data() rely on
 * those positions, so they must be recounted whenever the drafts or the folds change. A group's
 * fold is the user's choice if there is one, otherwise a rule that looks at the group and its
 * size.
 */
#include "due_dates_model.h"

#include "settings.h"
#include "status_text.h"
#include "store/amount_format.h"
#include "translations.h"
#include "widgets/qt_text.h"
#include "widgets/table_style.h"

#include <QApplication>
#include <QFont>
#include <QStyle>

namespace bank_draft {
namespace {

struct Column {
    const char* heading_key;
    int width;
    bool align_right;
};

// The place in this array is the column number, and the cases in data() count in the same order,
// so a column moved here must move there too.
constexpr std::array<Column, 7> COLUMNS = {{
    {"hdr_due_date", 115, false},
    {"hdr_days_left", 110, true},
    {"hdr_serial", 140, false},
    {"hdr_payee", 220, false},
    {"hdr_amount", 110, true},
    {"hdr_currency", 65, false},
    {"hdr_status", 90, false},
}};

// Indexed by group number like groups_, so the order must be that of DueGroup. A larger kDueGroups
// without a new key here would leave a null entry.
constexpr std::array<const char*, kDueGroups> GROUP_KEYS = {"due_overdue", "due_this_week", "due_next_30_days",
                                                            "due_later", "due_unreadable"};

const QColor kOverdue(0xC0, 0x00, 0x00);
const QColor kHeading(0xE8, 0xE8, 0xE8);

}  // namespace

int due_dates_column_width(int column) { return COLUMNS[static_cast<std::size_t>(column)].width; }

void DueDatesModel::set_groups(DueDates groups)
{
    // Views ask for the rows once the reset ends, so they must be counted before that.
    // chosen_fold_ is left alone, which is how the user's folds outlive a reload.
    beginResetModel();
    groups_ = std::move(groups);
    _count_rows();
    endResetModel();
}

// Gives each non-empty group the next free row for its heading. With 2 drafts in group 0, none in
// group 1 and 3 in a folded group 2, the headings get 0, -1 and 3, and rows_ becomes 4 if the rest
// are empty; unfolded, group 2 would bring it to 7.
void DueDatesModel::_count_rows()
{
    rows_ = 0;
    for (std::size_t g = 0; g < kDueGroups; ++g) {
        const auto n = static_cast<int>(groups_[g].drafts.size());
        first_row_[g] = n ? rows_ : -1;
        rows_ += n ? (folded(g) ? 1 : n + 1) : 0;
    }
}

bool DueDatesModel::folded(std::size_t group) const
{
    if (chosen_fold_[group])
        return *chosen_fold_[group];
    // Asked anew on each call, so a group without a stored choice can change state when its size
    // does.
    return due_group_starts_folded(static_cast<DueGroup>(group), groups_[group].drafts.size());
}

void DueDatesModel::set_folded(std::size_t group, bool folded)
{
    // Nothing moves on screen, but the choice is stored all the same, so that a later change in
    // the group's size cannot flip it.
    if (folded == this->folded(group)) {
        chosen_fold_[group] = folded;
        return;
    }
    beginResetModel();
    // Stored before the count, because _count_rows reads it through folded().
    chosen_fold_[group] = folded;
    _count_rows();
    endResetModel();
}

std::optional<std::size_t> DueDatesModel::group_at(int row) const
{
    if (row < 0 || row >= rows_)
        return std::nullopt;
    return locate(row).first;
}

std::optional<int> DueDatesModel::heading_row(std::size_t group) const
{
    return first_row_[group] < 0 ? std::nullopt : std::optional<int>(first_row_[group]);
}

// Picks the last non-empty group whose heading is at or above `row`. With headings at 0 and 3 and
// group 1 empty, row 3 gives {2, -1} and row 5 gives {2, 1}. Callers must check the range first: a
// row past the end would still give a group, with an index beyond its drafts.
std::pair<std::size_t, int> DueDatesModel::locate(int row) const
{
    std::size_t group = 0;
    for (std::size_t g = 0; g < kDueGroups; ++g)
        if (first_row_[g] >= 0 && first_row_[g] <= row)
            group = g;
    return {group, row - first_row_[group] - 1};
}

// The pointer leads into groups_, so it holds only until the next set_groups.
const DueDraft* DueDatesModel::draft_at(int row) const
{
    if (row < 0 || row >= rows_)
        return nullptr;
    const auto [group, index] = locate(row);
    return index < 0 || folded(group) ? nullptr : &groups_[group].drafts[static_cast<std::size_t>(index)];
}

std::optional<int> DueDatesModel::row_of(std::int64_t id) const
{
    for (std::size_t g = 0; g < kDueGroups; ++g) {
        const auto& drafts = groups_[g].drafts;
        if (folded(g))
            continue;
        for (std::size_t i = 0; i < drafts.size(); ++i)
            if (drafts[i].id == id)
                return first_row_[g] + 1 + static_cast<int>(i);
    }
    return std::nullopt;
}

std::vector<int> DueDatesModel::heading_rows() const
{
    std::vector<int> rows;
    for (int first : first_row_)
        if (first >= 0)
            rows.push_back(first);
    return rows;
}

void DueDatesModel::relabel()
{
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (rows_)
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

Qt::ItemFlags DueDatesModel::flags(const QModelIndex& index) const
{
    // A heading stays enabled so that it can be the current row and take the keys that fold it.
    if (index.isValid() && !draft_at(index.row()))
        return Qt::ItemIsEnabled;
    return QAbstractTableModel::flags(index);
}

int DueDatesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int DueDatesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(COLUMNS.size());
}

QVariant DueDatesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_)
        return {};
    const auto [group, i] = locate(index.row());
    const bool overdue = group == static_cast<std::size_t>(DueGroup::overdue);
    if (i < 0) {  // the group's heading, spanning the row
        const DueDrafts& g = groups_[group];
        switch (role) {
            case Qt::DisplayRole:
                return index.column() ? QVariant() : qs(t("due_group_line", {{"group", t(GROUP_KEYS[group])},
                                                                              {"n", static_cast<std::int64_t>(g.drafts.size())},
                                                                              {"total", fmt_amount(g.total, 3, LANG)}}));
            case Qt::DecorationRole:  // an arrow to the right when folded, down when open
                return index.column() ? QVariant()
                                      : QVariant(QApplication::style()->standardIcon(
                                            folded(group) ? QStyle::SP_ArrowRight : QStyle::SP_ArrowDown));
            case Qt::ToolTipRole:
                return qs(t("due_fold_tip"));
            case Qt::FontRole: {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            case Qt::ForegroundRole:
                return overdue ? QVariant(kOverdue) : QVariant();
            case Qt::BackgroundRole:
                return kHeading;
            default:
                return {};
        }
    }
    const DueDraft& d = groups_[group].drafts[static_cast<std::size_t>(i)];
    const int col = index.column();
    switch (role) {
        case Qt::DisplayRole:
            switch (col) {
                case 0: return qs(d.due_date());
                case 1: return group == static_cast<std::size_t>(DueGroup::unreadable) ? QString() : QString::number(d.days);
                case 2: return qs(d.serial());
                case 3: return qs(d.payee());
                case 4: return qs(amount_cell_text(d.amount, LANG));
                case 5: return qs(d.currency());
                default: return qs(status_in_language(d.status()));
            }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(
                Qt::Alignment((COLUMNS[static_cast<std::size_t>(col)].align_right ? Qt::AlignRight : Qt::AlignLeft) |
                              Qt::AlignVCenter));
        case Qt::ForegroundRole:
            return overdue ? QVariant(kOverdue) : QVariant();
        case Qt::BackgroundRole:
            // Counted inside the group, so the stripes start afresh under each heading.
            return stripe_color(i);
        default:
            return {};
    }
}

QVariant DueDatesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return qs(t(COLUMNS[static_cast<std::size_t>(section)].heading_key));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

}  // namespace bank_draft
