#pragma once

namespace bank_draft {

// The run of `--add-format` on the QApplication that exists: the settings
// (for the language), the registration or an elevated relaunch, one message
// box. Returns the exit status, 0.
int run_registration_mode();

}  // namespace bank_draft
