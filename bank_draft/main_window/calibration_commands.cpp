/*
 * Passes both calibration commands to the objects build_ui made, which must therefore exist first.
 */
#include "bank_draft_app.h"

#include "printing/widgets/calibration_command.h"
#include "printing/widgets/print_command.h"

namespace bank_draft {

void BankDraftApp::print_calibration_page() { print_->run_calibration_page(); }

void BankDraftApp::calibrate_printer() { calibration_->run(); }

}  // namespace bank_draft
