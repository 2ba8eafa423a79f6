#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bank_draft {

// What the start takes from the process's surroundings, so that tests can
// set it.
struct StartupOptions {
    std::string app_dir;                           // the executable's directory
    std::optional<std::string> data_dir_variable;  // DATA_DIR_VARIABLE, when set
    std::string user_data_home;                    // the platform's data location (user_data_home())
};

// The interactive run on the QApplication that exists: the command line read
// (help, version and a wrong argument printed and ended here too), the data
// folder chosen and the paths computed, DEBUG_MODE, the single-instance guard
// before anything is read or written, the data folder made ready, the window
// icon, the main window, then the event loop. Returns the exit status: 0 on
// every orderly end, 1 when the data folder or the main window could not be
// had, 2 for a wrong command line.
int run_startup(const std::vector<std::string>& args, const StartupOptions& options);

}  // namespace bank_draft
