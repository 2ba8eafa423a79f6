#pragma once

#include "main_window/bank_draft_app.h"
#include "app_paths.h"
#include "main_window/main_window.h"
#include "settings.h"
#include "store/schema.h"
#include "support/window_parts.h"

#include <memory>

namespace bank_draft::testing {

// The controller over `window` as the start-up code makes it: the settings
// read and the database opened or migrated first; returned once the draft
// list has its rows, as a user would wait for them, unless `wait_for_list`
// is false: then before any event has run.
inline std::unique_ptr<BankDraftApp> start_app(MainWindow* window, bool wait_for_list = true)
{
    load_config();
    init_db(DB_PATH);
    auto app = std::make_unique<BankDraftApp>(window);
    if (wait_for_list)
        WindowParts(window).wait_for_list();
    return app;
}

}  // namespace bank_draft::testing
