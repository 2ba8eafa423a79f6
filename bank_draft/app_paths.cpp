#include "app_paths.h"

#include "settings.h"

#include <filesystem>

namespace bank_draft {

std::string APP_DIR;
std::string DB_PATH;
std::string CONFIG_PATH;
std::string ICON_PATH;
bool DEBUG_MODE = false;

std::string path_in(const std::string& dir, const std::string& name)
{
    return (std::filesystem::path(dir) / name).string();
}

void init_paths(const std::string& app_dir)
{
    APP_DIR = std::filesystem::absolute(app_dir).lexically_normal().string();
    if (APP_DIR.size() > 1 && APP_DIR.back() == '/')
        APP_DIR.pop_back();
    DB_PATH = path_in(APP_DIR, "bank_drafts.db");
    CONFIG_PATH = path_in(APP_DIR, "bank_draft_config.json");
    ICON_PATH = path_in(APP_DIR, "draft.ico");
    reset_settings();
}

std::string executable_dir()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::filesystem::current_path().string();
    return exe.parent_path().string();
}

bool debug_switch_present(const std::vector<std::string>& args)
{
    for (const auto& a : args)
        if (a == "-debug" || a == "--debug")
            return true;
    return false;
}

}  // namespace bank_draft
