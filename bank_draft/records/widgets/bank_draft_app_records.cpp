/*
 * Fills the drafts tab and serves its list: loading with the search text, finding the selected
 * draft and deleting it. Double clicks and selection changes go through _run. A confirmed delete
 * runs load_drafts again, so the table and the status line come from a fresh query instead of
 * being patched.
 */
#include "main_window/bank_draft_app.h"

#include "draft_list.h"
#include "main_window/main_window.h"
#include "records/draft_list_query.h"
#include "store/database.h"
#include "translations.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace bank_draft {

void BankDraftApp::_build_drafts_tab(QWidget* tab)
{
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    tree = new DraftList(tab);
    layout->addWidget(tree);
    QObject::connect(tree, &DraftList::double_clicked, _ctx.get(), [this] { _run([this] { edit_draft(); }); });
    // The DraftList constructor has set its model by now; a later setModel would replace the
    // selection model and silence this connection.
    QObject::connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, _ctx.get(),
                     [this] { _run([this] { _on_tree_select(); }); });
}

void BankDraftApp::_relabel_drafts_tab() { tree->relabel(); }

void BankDraftApp::load_drafts()
{
    // The query runs before the table is touched: when it fails, the list
    // keeps the rows it showed.
    DraftListRows rows = load_draft_list(search_var ? ss(search_var->text()) : std::string());
    // Counted before the move below takes the rows away.
    const auto n = static_cast<std::int64_t>(rows.size());
    tree->set_rows(std::move(rows));
    set_status(qs(t("status_total", {{"n", n}})));
}

std::optional<std::int64_t> BankDraftApp::get_selected_id() const { return tree ? tree->selected_id() : std::nullopt; }

void BankDraftApp::delete_draft()
{
    const std::optional<std::int64_t> id = get_selected_id();
    if (!id) {
        dialogs().warning(root, qs(t("warn_no_selection")), qs(t("warn_select_delete")));
        return;
    }
    if (!dialogs().ask_yes_no(root, qs(t("confirm_title")), qs(t("confirm_delete"))))
        return;
    {
        // The block ends this connection's life before load_drafts runs its query.
        Connection conn;
        conn.execute("DELETE FROM drafts WHERE id = ?", {*id});
    }
    load_drafts();
}

}  // namespace bank_draft
