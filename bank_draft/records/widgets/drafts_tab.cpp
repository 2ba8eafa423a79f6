#include "drafts_tab.h"

#include "draft_list.h"
#include "records/draft_list_query.h"

#include <QItemSelectionModel>
#include <QVBoxLayout>

namespace bank_draft {

DraftsTab::DraftsTab(QWidget* parent) : QWidget(parent), list_(new DraftList(this))
{
    setObjectName(QStringLiteral("drafts_tab"));
    list_->setObjectName(QStringLiteral("drafts_table"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    setFocusProxy(list_);
    connect(list_, &DraftList::double_clicked, this, &DraftsTab::activated);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (auto id = list_->selected_id())
            emit selected(*id);
    });
}

std::int64_t DraftsTab::load(const std::string& search)
{
    // The query runs before the table is touched.
    DraftListRows rows = load_draft_list(search);
    const auto n = static_cast<std::int64_t>(rows.size());
    list_->set_rows(std::move(rows));
    return n;
}

std::optional<std::int64_t> DraftsTab::selected_id() const { return list_->selected_id(); }

bool DraftsTab::select_id(std::int64_t id) { return list_->select_id(id); }

std::optional<std::int64_t> DraftsTab::neighbour_id(std::int64_t id) const
{
    const std::optional<int> row = list_->row_of(id);
    if (!row || list_->row_count() < 2)
        return std::nullopt;
    return list_->id_at(*row + 1 < list_->row_count() ? *row + 1 : *row - 1);
}

void DraftsTab::relabel() { list_->relabel(); }

}  // namespace bank_draft
