#include "data_dir.h"

#include "app_paths.h"
#include "atomic_file.h"
#include "errors.h"
#include "translations.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace bank_draft {
namespace {

namespace fs = std::filesystem;

// The folder's name in the user's data location, as each platform spells its
// programs' folders.
#ifdef _WIN32
constexpr const char* USER_FOLDER_NAME = "Velmora";
#else
constexpr const char* USER_FOLDER_NAME = "velmora";
#endif

// What a first start copies from the shipped files.
constexpr const char* SAMPLE_FILES[] = {"form_layout.json", "form_scan.png"};

bool is_file(const fs::path& p)
{
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool present(const fs::path& p)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

bool same_folder(const std::string& a, const std::string& b)
{
    std::error_code ec;
    return fs::equivalent(fs_path(a), fs_path(b), ec);
}

// Copies one sample, whole or not at all; a copy that fails is left out: the
// status bar then says the layout is missing, and the start goes on.
void copy_sample(const fs::path& from, const fs::path& to)
{
    if (!is_file(from) || present(to))
        return;
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
        return;
    try {
        write_file_atomically(utf8_of(to), [&](std::ostream& out) { out << bytes; });
    } catch (const Error&) {
    }
}

}  // namespace

DataDirChoice choose_data_dir(const DataDirInputs& in)
{
    if (in.option)
        return {*in.option, DataDirSource::option};
    if (in.variable && !in.variable->empty())
        return {*in.variable, DataDirSource::variable};
    if (in.program_dir_writable && !in.installed)
        return {in.program_dir, DataDirSource::program};
    if (in.user_data_home.empty())
        throw Error(t("err_data_dir_none", {{"variable", DATA_DIR_VARIABLE}}));
    return {path_in(in.user_data_home, USER_FOLDER_NAME), DataDirSource::user};
}

std::string shipped_files_dir(const std::string& program_dir)
{
    const fs::path program = fs_path(program_dir);
    if (is_file(program / "help.html"))
        return program_dir;
    const fs::path share = program.parent_path() / "share" / "velmora";
    if (is_file(share / "help.html"))
        return utf8_of(share.lexically_normal());
    return program_dir;
}

void prepare_data_dir(const std::string& data_dir, const std::string& shipped_dir, bool register_in_folder)
{
    const fs::path dir = fs_path(data_dir);
    std::error_code ec;
    const bool created = fs::create_directories(dir, ec);
    if (ec)
        throw Error(t("err_data_dir_create", {{"path", data_dir}, {"reason", ec.message()}}));
    if (!fs::is_directory(dir, ec))
        throw Error(t("err_data_dir_create", {{"path", data_dir}, {"reason", t("err_data_dir_not_folder")}}));
    // The register and the settings are the user's alone: XDG data folders
    // are made private to their owner.
    if (created)
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (same_folder(data_dir, shipped_dir) ||
        present(dir / (register_in_folder ? "bank_drafts.db" : "bank_draft_config.json")))
        return;
    for (const char* name : SAMPLE_FILES)
        copy_sample(fs_path(shipped_dir) / name, dir / name);
}

}  // namespace bank_draft
