#include "main_window/bank_draft_app.h"

namespace bank_draft {

// TODO(draft register)
void BankDraftApp::_build_drafts_tab(QWidget*) {}
void BankDraftApp::_relabel_drafts_tab() {}
void BankDraftApp::load_drafts() {}
std::optional<std::int64_t> BankDraftApp::get_selected_id() const { return std::nullopt; }
void BankDraftApp::delete_draft() {}

}  // namespace bank_draft
