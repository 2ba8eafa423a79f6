// The draft register's commands: the list, the draft dialog, deletion and
// the payee and drawer registers.
#include "app_paths.h"
#include "bank_draft_app.h"

#include "main_window.h"
#include "records/draft_caption.h"
#include "records/draft_store.h"
#include "records/widgets/draft_dialog.h"
#include "records/widgets/drafts_tab.h"
#include "records/widgets/due_dates_tab.h"
#include "records/widgets/party_manager.h"
#include "render/widgets/preview_pane.h"
#include "translations.h"
#include "widgets/command_guard.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QObject>

#include <utility>

namespace bank_draft {

void BankDraftApp::load_drafts()
{
    // A new search drops the selection: a reload's wish to keep one is gone.
    keep_after_load_.reset();
    drafts_->load(search_ ? ss(search_->text().trimmed()) : std::string());
}

void BankDraftApp::_on_drafts_filled(std::int64_t shown, std::int64_t in_register)
{
    if (drafts_->search().empty())
        _set_status(qs(t("status_total", {{"n", shown}})));
    else
        _set_status(qs(t("status_search_total", {{"n", shown}, {"m", in_register}})));
    if (keep_after_load_) {
        const std::optional<std::int64_t> keep = *std::exchange(keep_after_load_, std::nullopt);
        // Selecting the draft draws it in a shown preview; otherwise the preview
        // draws again what it showed, or nothing once that is deleted.
        if (keep && drafts_->select_id(*keep)) {
            if (tabs_->currentWidget() != due_dates_)
                drafts_->setFocus();
        } else {
            preview_->refresh();
        }
    }
    if (std::exchange(preview_after_fill_, false) && tabs_->currentWidget() == drafts_ && !drafts_->selected_id())
        preview_->refresh();
    if (std::exchange(hidden_tabs_waiting_, false))
        _load_hidden_tabs();
}

std::optional<std::int64_t> BankDraftApp::get_selected_id() const
{
    // Only a selection the user can see counts: a draft highlighted on a
    // hidden tab is not the one in front of them.
    if (!tabs_)
        return std::nullopt;
    if (tabs_->currentWidget() == drafts_)
        return drafts_->selected_id();
    if (tabs_->currentWidget() == due_dates_)
        return due_dates_->selected_id();
    return std::nullopt;
}

std::vector<std::int64_t> BankDraftApp::get_selected_ids() const
{
    if (!tabs_)
        return {};
    if (tabs_->currentWidget() == drafts_)
        return drafts_->selected_ids();
    if (tabs_->currentWidget() == due_dates_)
        return due_dates_->selected_ids();
    return {};
}

void BankDraftApp::_reload_drafts(std::optional<std::int64_t> keep)
{
    const bool due_shown = tabs_->currentWidget() == due_dates_;
    const std::optional<std::int64_t> due_kept = due_shown ? due_dates_->selected_id() : std::nullopt;
    load_drafts();
    // Selected once the rows are in (_on_drafts_filled).
    keep_after_load_ = keep;
    if (due_shown) {
        load_due_dates();
        if (due_kept)
            due_dates_->select_id(*due_kept);
    }
}

void BankDraftApp::_run_draft_dialog(DraftDialog& dialog)
{
    QObject::connect(&dialog, &DraftDialog::saved, ctx_.get(),
                     [this, &dialog] { run_command(&dialog, [this, &dialog] { _reload_drafts(dialog.draft_id()); }); });
    QObject::connect(&dialog, &DraftDialog::register_closed, ctx_.get(),
                     [this, &dialog] { run_command(&dialog, [this] { _reload_drafts(drafts_->selected_id()); }); });
    QObject::connect(&dialog, &DraftDialog::history_requested, ctx_.get(), [this, &dialog] {
        run_command(&dialog, [this, &dialog] { _open_print_history(&dialog, dialog.draft_id()); });
    });
    dialog.exec();
}

void BankDraftApp::new_draft()
{
    DraftDialog dialog(window_, *composer_, qs(t("dlg_new_title")), std::nullopt);
    _run_draft_dialog(dialog);
}

void BankDraftApp::edit_draft()
{
    const std::optional<std::int64_t> id = get_selected_id();
    if (!id) {
        dialogs().warning(window_, qs(t("warn_no_selection")), qs(t("warn_select_edit")));
        return;
    }
    _edit_draft(*id);
}

void BankDraftApp::_edit_draft(std::int64_t id)
{
    DraftDialog dialog(window_, *composer_, qs(t("dlg_edit_title")), id);
    _run_draft_dialog(dialog);
}

void BankDraftApp::delete_draft()
{
    const std::optional<std::int64_t> id = get_selected_id();
    if (!id) {
        dialogs().warning(window_, qs(t("warn_no_selection")), qs(t("warn_select_delete")));
        return;
    }
    const std::optional<std::string> caption = draft_caption(DB_PATH, *id);
    if (!caption) {
        // Gone meanwhile (another window, a restore): nothing to ask about.
        dialogs().error(window_, qs(t("err_title")), qs(t("err_not_found")));
        _reload_drafts(drafts_->selected_id());
        return;
    }
    // The question names the draft, so that a wrong selection shows.
    if (!dialogs().ask_yes_no(window_, qs(t("confirm_title")), qs(t("confirm_delete_named", {{"draft", *caption}}))))
        return;
    // The list keeps its place: the draft after the deleted one, or the
    // draft that was selected in it when the deletion came from another tab.
    const std::optional<std::int64_t> listed = drafts_->selected_id();
    const std::optional<std::int64_t> next = listed == id ? drafts_->neighbour_id(*id) : listed;
    remove_draft(DB_PATH, *id);
    _reload_drafts(next);
}

void BankDraftApp::load_due_dates() { due_dates_->load(); }

namespace {

// Modal over the main window, but nothing waits for it; closing it reloads
// the list, where changed names show.
void open_register(PartyManager* manager, BankDraftApp& app, QObject* ctx)
{
    QObject::connect(manager, &PartyManager::closed, ctx,
                     [manager, &app] { run_command(manager, [&app] { app.load_drafts(); }); });
    manager->show();
}

}  // namespace

void BankDraftApp::open_payee_manager() { open_register(new PayeeManager(window_), *this, ctx_.get()); }

void BankDraftApp::open_drawer_manager() { open_register(new DrawerManager(window_), *this, ctx_.get()); }

}  // namespace bank_draft
