#include "main_window/bank_draft_app.h"

namespace bank_draft {

// TODO(registers and draft dialog)
void BankDraftApp::new_draft() {}
void BankDraftApp::edit_draft() {}
void BankDraftApp::open_payee_manager() {}
void BankDraftApp::open_drawer_manager() {}

}  // namespace bank_draft
