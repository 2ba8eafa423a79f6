#pragma once

#include <string>
#include <vector>

namespace bank_draft {

struct StartupOptions {
    std::string app_dir;  // the executable's directory
};

// The interactive run on the QApplication that exists: paths and DEBUG_MODE
// from `args`, the single-instance guard before anything is read, the window
// icon, the main window, then the event loop. Returns the exit status: 0 on
// every orderly end, 1 when the main window could not be created.
int run_startup(const std::vector<std::string>& args, const StartupOptions& options);

}  // namespace bank_draft
