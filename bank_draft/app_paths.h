#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bank_draft {

// Paths and constants fixed when the process starts. Everything the program
// keeps lives in the application directory: beside the executable where that
// folder is writable, else the user's data folder (see data_dir.h).
inline constexpr const char* APP_VERSION = "1.1";
inline constexpr int BUILD_NO = 8;

extern std::string APP_DIR;      // absolute application (data) directory
extern std::string SHIPPED_DIR;  // absolute directory of the shipped files: help pages, icon, sample form
extern std::string DB_PATH;      // bank_drafts.db
extern std::string CONFIG_PATH;  // bank_draft_config.json
extern std::string ICON_PATH;    // draft.ico, a shipped file
extern bool DEBUG_MODE;          // "-debug" or "--debug" on the command line

// Computes every path from `app_dir`, and the shipped files' from
// `shipped_dir` (by default the same folder); the settings are left as they
// are (the caller resets them when it needs their initial values). The entry
// calls it with the data folder; tests call it with a temporary folder.
void init_paths(const std::string& app_dir);
void init_paths(const std::string& app_dir, const std::string& shipped_dir);

// The directory holding the running executable.
std::string executable_dir();

// Paths travel through the program as UTF-8 text; the file system needs to
// be told so (on Windows a narrow path would be read in the ANSI code page).
std::filesystem::path fs_path(const std::string& utf8);
std::string utf8_of(const std::filesystem::path& p);

// Sixteen hex digits naming the application directory: the same for every
// path that leads to it (links resolved), different for another directory.
// It names what belongs to one directory outside it: the single-instance
// guard and the temporary files.
std::string app_dir_key(const std::string& app_dir);

// Joins a file name to a directory.
std::string path_in(const std::string& dir, const std::string& name);

}  // namespace bank_draft
