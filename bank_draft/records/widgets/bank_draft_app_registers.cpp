/*
 * Opens the dialogs of the main window. A draft dialog lives on the stack and exec() holds the
 * caller until it closes, while a register is created on the heap and its call returns at once.
 */
#include "main_window/bank_draft_app.h"

#include "draft_dialog.h"
#include "main_window/main_window.h"
#include "party_manager.h"
#include "translations.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"

namespace bank_draft {

void BankDraftApp::new_draft()
{
    DraftDialog dialog(root, *this, qs(t("dlg_new_title")), std::nullopt);
    dialog.exec();
}

void BankDraftApp::edit_draft()
{
    auto id = get_selected_id();
    if (!id) {
        dialogs().warning(root, qs(t("warn_no_selection")), qs(t("warn_select_edit")));
        return;
    }
    // The identity makes the dialog load the stored draft.
    DraftDialog dialog(root, *this, qs(t("dlg_edit_title")), id);
    dialog.exec();
}

// Modal over the main window, but nothing waits for it.
void BankDraftApp::open_payee_manager() { (new PayeeManager(root, *this))->show(); }

void BankDraftApp::open_drawer_manager() { (new DrawerManager(root, *this))->show(); }

}  // namespace bank_draft
