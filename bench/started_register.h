/*
 * Builds a filled database with its main window and app object on the first request for a size,
 * then hands back the same one, with the global paths and settings set again for it.
 */
#pragma once

#include "app_paths.h"
#include "settings.h"
#include "main_window/bank_draft_app.h"
#include "main_window/main_window.h"
#include "store/schema.h"
#include "support/temp_app_dir.h"

#include "register_fill.h"

#include <cstdint>
#include <map>
#include <memory>

namespace bench {

// One started main window per register size, kept for the whole run.
struct Register {
    // Destroyed in reverse order: app, built on window's raw pointer, goes first and the directory
    // last.
    bank_draft::testing::TempAppDir dir;
    std::unique_ptr<bank_draft::MainWindow> window;
    std::unique_ptr<bank_draft::BankDraftApp> app;
};

// Emptied before the QApplication goes.
inline std::map<std::int64_t, std::unique_ptr<Register>> registers;

inline Register& register_of(std::int64_t n)
{
    // A new size inserts a null pointer here, which triggers the build below.
    auto& r = registers[n];
    if (!r) {
        r = std::make_unique<Register>();
        bank_draft::init_db(bank_draft::DB_PATH);
        fill(n);
        r->window = std::make_unique<bank_draft::MainWindow>();
        r->app = std::make_unique<bank_draft::BankDraftApp>(r->window.get());
    }
    // Needed on reuse too: after sizes 10000, 100000, 10000, the paths would still be those of
    // 100000.
    bank_draft::init_paths(r->dir.path());
    bank_draft::reset_settings();
    return *r;
}

} // namespace bench
