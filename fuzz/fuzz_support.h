#pragma once

// What the harnesses share: a private application directory for the run.

#include "app_paths.h"
#include "settings.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <stdlib.h>

namespace bank_draft::fuzz {

// Created once, in memory where the system has it, and removed at exit. The
// text is never destroyed: the exit handler still needs it after the
// destructors of static objects have run.
inline const std::string& app_dir()
{
    static const std::string* dir = [] {
        namespace fs = std::filesystem;
        fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        auto* made = new std::string((base / "velmora-fuzz-XXXXXX").string());
        if (!mkdtemp(made->data()))
            throw std::runtime_error("mkdtemp failed");
        return made;
    }();
    static const bool cleanup = [] {
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*dir, ec);
        });
        return true;
    }();
    (void)cleanup;
    return *dir;
}

// Fresh paths and settings in the run's directory.
inline void reset_app_dir()
{
    init_paths(app_dir());
    reset_settings();
}

// The input as text.
inline std::string text_of(const unsigned char* data, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

// An oracle broken: abort, so that libFuzzer keeps the input and ctest fails.
inline void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

}  // namespace bank_draft::fuzz
