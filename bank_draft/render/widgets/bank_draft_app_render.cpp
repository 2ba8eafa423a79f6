#include "main_window/bank_draft_app.h"

#include "store/draft_view.h"

namespace bank_draft {

// TODO(rendering)
void BankDraftApp::_build_preview_pane(QWidget*) {}
void BankDraftApp::_show_layout_status() {}
void BankDraftApp::choose_layout() {}
std::string BankDraftApp::_draft_field_text(const DraftView&, const std::string&) const { return {}; }
std::string BankDraftApp::_generate_pdf(const DraftView&, bool) { return {}; }
void BankDraftApp::toggle_preview() {}
void BankDraftApp::_on_tree_select() {}
void BankDraftApp::_update_preview(std::int64_t) {}

}  // namespace bank_draft
