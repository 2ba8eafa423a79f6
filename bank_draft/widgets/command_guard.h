#pragma once

#include <functional>

class QWidget;

namespace bank_draft {

// Runs one user command. Whatever fails inside it is shown in an error box
// titled err_title over `parent`; the window stays usable. An exception that
// escaped a Qt event handler would end the process.
void run_command(QWidget* parent, const std::function<void()>& command);

}  // namespace bank_draft
