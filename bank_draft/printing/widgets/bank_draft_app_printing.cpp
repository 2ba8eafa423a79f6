#include "main_window/bank_draft_app.h"

namespace bank_draft {

// Printing comes with the printing subsystem; until then the command does nothing.
void BankDraftApp::print_draft() {}

}  // namespace bank_draft
