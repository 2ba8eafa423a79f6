/*
 * Keeps the program's paths as UTF-8 text and converts them to file system paths only where a call
 * needs one. init_paths must run before the path globals are read, since they start empty. It
 * makes both directories absolute first, then joins the file names to them, so a later change of
 * working directory moves nothing.
 */
#include "app_paths.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

namespace bank_draft {

std::string APP_DIR;
std::string SHIPPED_DIR;
std::string DB_PATH;
std::string CONFIG_PATH;
std::string ICON_PATH;
bool DEBUG_MODE = false;

std::filesystem::path fs_path(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8_of(const std::filesystem::path& p)
{
    auto u = p.u8string();
    return std::string(u.begin(), u.end());
}

namespace {

std::string absolute_dir(const std::string& text)
{
    std::error_code ec;
    // A relative path is resolved against the current directory, and "." and ".." are folded as
    // text without following links. "/" has no relative part, so it keeps its separator.
    auto dir = std::filesystem::absolute(fs_path(text), ec).lexically_normal();
    // "C:\app\" and "/opt/app/" name the directory without the separator.
    if (dir.has_relative_path() && !dir.has_filename())
        dir = dir.parent_path();
    return utf8_of(dir);
}

}  // namespace

void init_paths(const std::string& app_dir) { init_paths(app_dir, app_dir); }

void init_paths(const std::string& app_dir, const std::string& shipped_dir)
{
    APP_DIR = absolute_dir(app_dir);
    SHIPPED_DIR = absolute_dir(shipped_dir);
    DB_PATH = path_in(APP_DIR, "bank_drafts.db");
    CONFIG_PATH = path_in(APP_DIR, "bank_draft_config.json");
    ICON_PATH = path_in(SHIPPED_DIR, "draft.ico");
}

std::string app_dir_key(const std::string& app_dir)
{
    std::error_code ec;
    // Resolves links in whatever leading part exists, so a folder not yet created still gets a
    // key. On failure the text is hashed as given.
    auto dir = std::filesystem::weakly_canonical(fs_path(app_dir), ec);
    const std::string text = ec ? app_dir : utf8_of(dir);
    // FNV-1a: stable across builds and platforms, unlike std::hash.
    std::uint64_t h = 14695981039346656037ull;
    // Unsigned, because a sign-extended byte above 127 would flip the upper bits of the hash too.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

std::string path_in(const std::string& dir, const std::string& name) { return utf8_of(fs_path(dir) / fs_path(name)); }

std::string executable_dir()
{
#ifdef _WIN32
    std::wstring buf(MAX_PATH, L'\0');
    // A result equal to the buffer size means the path was cut, so the buffer doubles until the
    // path fits with room to spare.
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0)
            return utf8_of(std::filesystem::current_path());
        if (n < buf.size()) {
            buf.resize(n);
            break;
        }
        buf.resize(buf.size() * 2);  // truncated: long path
    }
    return utf8_of(std::filesystem::path(buf).parent_path());
#else
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return utf8_of(std::filesystem::current_path(ec));
    return utf8_of(exe.parent_path());
#endif
}

}  // namespace bank_draft
