#include "main_window/bank_draft_app.h"

namespace bank_draft {

// TODO(reports)
void BankDraftApp::_build_totals_tabs(QWidget*, QWidget*, QWidget*) {}
void BankDraftApp::_build_charts_tab(QWidget*) {}
void BankDraftApp::_relabel_reports() {}
void BankDraftApp::load_monthly_totals() {}
void BankDraftApp::load_payee_monthly_totals() {}
void BankDraftApp::load_status_totals() {}
void BankDraftApp::_draw_chart() {}
void BankDraftApp::export_csv() {}

}  // namespace bank_draft
