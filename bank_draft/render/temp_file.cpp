#include "temp_file.h"

#include "app_paths.h"
#include "errors.h"
#include "translations.h"

#include <cstdio>
#include <mutex>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

#ifndef _WIN32
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace bank_draft {

namespace {

namespace fs = std::filesystem;

// A folder of this user's own under the system's temporary folder; the
// temporary folder itself when that cannot be had safely (someone else's, a
// link, open to others), where files are still created exclusively.
fs::path temp_folder()
{
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec)
        throw Error(t("err_no_temp_folder", {{"reason", ec.message()}}));
#ifdef _WIN32
    fs::path dir = base / "velmora";  // the temporary folder is the user's own
    fs::create_directory(dir, ec);
    return fs::is_directory(dir, ec) ? dir : base;
#else
    fs::path dir = base / ("velmora-" + std::to_string(::geteuid()));
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return base;
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0)
        return base;
    return dir;
#endif
}

// Set once at start, read by every thread that makes a temporary file.
std::mutex owner_mutex;
std::string owner;

std::string current_owner()
{
    const std::lock_guard lock(owner_mutex);
    return owner;
}

// Names start with the owner's key, so that a start sweeps only the files of
// its own folder; files made before an owner is known carry none and are
// swept by no one.
std::string name_prefix(const std::string& key) { return "velmora-" + (key.empty() ? "x" : key) + "-"; }

}  // namespace

void set_temp_file_owner(const std::string& owner_key)
{
    const std::lock_guard lock(owner_mutex);
    owner = owner_key;
}

void sweep_temp_files()
{
    const std::string key = current_owner();
    if (key.empty())
        return;
    std::error_code ec;
    const fs::path dir = temp_folder();
    const std::string prefix = name_prefix(key);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) == 0 && it->symlink_status(ec).type() == fs::file_type::regular) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

TempFile::TempFile(const std::string& suffix)
{
    std::error_code ec;
    const fs::path dir = temp_folder();
    const std::string prefix = name_prefix(current_owner());
    std::random_device rd;
    std::mt19937_64 gen(rd());
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<int> pick(0, sizeof(alphabet) - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 12; ++i)
            name += alphabet[pick(gen)];
        const std::filesystem::path candidate = dir / fs_path(name + suffix);
        // "x": fails when the name exists, so no other file is ever reused.
#ifdef _WIN32
        std::FILE* f = _wfopen(candidate.c_str(), L"wbx");
#else
        std::FILE* f = std::fopen(candidate.c_str(), "wbx");
#endif
        if (f) {
            std::fclose(f);
            path_ = utf8_of(candidate);
            return;
        }
        if (std::filesystem::exists(candidate, ec))
            continue;
        break;  // not a name clash: the folder refuses the file
    }
    throw Error(t("err_temp_file", {{"folder", utf8_of(dir)}}));
}

TempFile::TempFile(TempFile&& other) noexcept : path_(std::exchange(other.path_, {})) {}

TempFile::~TempFile()
{
    if (!path_.empty()) {
        std::error_code ec;
        std::filesystem::remove(fs_path(path_), ec);  // a file still in use stays; nothing to report
    }
}

std::string TempFile::release() { return std::exchange(path_, {}); }

}  // namespace bank_draft
