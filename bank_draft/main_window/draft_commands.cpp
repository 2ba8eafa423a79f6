// The draft register's commands: the list, the draft dialog, deletion and
// the payee and drawer registers.
#include "bank_draft_app.h"

#include "main_window.h"
#include "records/draft_store.h"
#include "records/widgets/draft_dialog.h"
#include "records/widgets/drafts_tab.h"
#include "records/widgets/party_manager.h"
#include "translations.h"
#include "widgets/command_guard.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"

#include <QLineEdit>
#include <QObject>

namespace bank_draft {

void BankDraftApp::load_drafts()
{
    const std::int64_t n = drafts_->load(search_ ? ss(search_->text()) : std::string());
    _set_status(qs(t("status_total", {{"n", n}})));
}

std::optional<std::int64_t> BankDraftApp::get_selected_id() const
{
    return drafts_ ? drafts_->selected_id() : std::nullopt;
}

namespace {

// The opener waits until the dialog is closed; every save reloads the list,
// and so does closing a register opened from the dialog.
void run_draft_dialog(BankDraftApp& app, DraftDialog& dialog, QObject* ctx)
{
    auto reload = [&app, &dialog] { run_command(&dialog, [&app] { app.load_drafts(); }); };
    QObject::connect(&dialog, &DraftDialog::saved, ctx, reload);
    QObject::connect(&dialog, &DraftDialog::register_closed, ctx, reload);
    dialog.exec();
}

}  // namespace

void BankDraftApp::new_draft()
{
    DraftDialog dialog(window_, *composer_, qs(t("dlg_new_title")), std::nullopt);
    run_draft_dialog(*this, dialog, ctx_.get());
}

void BankDraftApp::edit_draft()
{
    const std::optional<std::int64_t> id = get_selected_id();
    if (!id) {
        dialogs().warning(window_, qs(t("warn_no_selection")), qs(t("warn_select_edit")));
        return;
    }
    DraftDialog dialog(window_, *composer_, qs(t("dlg_edit_title")), id);
    run_draft_dialog(*this, dialog, ctx_.get());
}

void BankDraftApp::delete_draft()
{
    const std::optional<std::int64_t> id = get_selected_id();
    if (!id) {
        dialogs().warning(window_, qs(t("warn_no_selection")), qs(t("warn_select_delete")));
        return;
    }
    if (!dialogs().ask_yes_no(window_, qs(t("confirm_title")), qs(t("confirm_delete"))))
        return;
    remove_draft(*id);
    load_drafts();
}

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
