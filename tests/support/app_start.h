#pragma once

#include "main_window/bank_draft_app.h"
#include "app_paths.h"
#include "main_window/main_window.h"
#include "settings.h"
#include "store/schema.h"

#include <memory>

namespace bank_draft::testing {

// The controller over `window` as the start-up code makes it: the settings
// read and the database opened or migrated first.
inline std::unique_ptr<BankDraftApp> start_app(MainWindow* window)
{
    load_config();
    init_db(DB_PATH);
    return std::make_unique<BankDraftApp>(window);
}

}  // namespace bank_draft::testing
