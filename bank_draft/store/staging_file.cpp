/*
 * Reserves a file name, lists it beside the register, and clears it away unless the file is
 * renamed into place. The constructor writes the name into the list before it creates the file,
 * and the destructor deletes the file before it takes the name off, so a kill at either point
 * leaves at worst a listed name with no file. move_to empties path_, which tells the destructor
 * that nothing is left to do. After a kill, remove_unfinished_copies works through that same list.
 */
#include "staging_file.h"

#include "app_paths.h"
#include "atomic_file.h"
#include "errors.h"
#include "translations.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace bank_draft {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> listed(const std::string& list)
{
    std::vector<std::string> paths;
    std::ifstream in(fs_path(list), std::ios::binary);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            paths.push_back(line);
    return paths;
}

void write_list(const std::string& list, const std::vector<std::string>& paths)
{
    // With no staging file in use there is no list on disk either: an empty list is deleted, not
    // written.
    if (paths.empty()) {
        std::error_code ec;
        fs::remove(fs_path(list), ec);
        return;
    }
    write_file_atomically(list, [&](std::ostream& out) {
        for (const auto& p : paths)
            out << p << '\n';
    });
}

// Taking the name off is best effort, because the destructor calls this and must not throw.
void unlist(const std::string& list, const std::string& path) noexcept
{
    try {
        auto paths = listed(list);
        paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
        write_list(list, paths);
    } catch (...) {
        // The next start removes it, finding it listed.
    }
}

// The file and what SQLite may have left beside it; true when any was there.
bool remove_with_companions(const std::string& path)
{
    bool any = false;
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        any |= fs::remove(fs_path(path + suffix), ec);
    return any;
}

}  // namespace

std::string unfinished_list_path(const std::string& db_path) { return db_path + ".unfinished"; }

StagingFile::StagingFile(const std::string& db_path, const std::string& wanted)
    : list_(unfinished_list_path(db_path))
{
    for (int n = 1;; ++n) {
        const std::string candidate = n == 1 ? wanted : wanted + "-" + std::to_string(n);
        std::error_code ec;
        // A journal left under this name also rules it out: SQLite could take it for the new
        // file's own and play it back.
        if (fs::exists(fs_path(candidate), ec) || fs::exists(fs_path(candidate + "-journal"), ec))
            continue;
        // Listed before it exists: a kill between the two leaves a name only.
        auto paths = listed(list_);
        paths.push_back(candidate);
        write_list(list_, paths);
        // "x": created here, or not at all when a file of that name appeared meanwhile.
        if (std::FILE* f = std::fopen(candidate.c_str(), "wbx")) {
            std::fclose(f);
            path_ = candidate;
            return;
        }
        const int err = errno;
        unlist(list_, candidate);
        // Only a name taken in the meantime moves on to the next number. Retrying after another
        // error, such as a missing folder, could go on without end.
        if (err != EEXIST)
            throw Error(t("err_working_copy", {{"path", candidate}, {"reason", std::generic_category().message(err)}}));
    }
}

StagingFile::~StagingFile()
{
    if (path_.empty())
        return;
    remove_with_companions(path_);
    unlist(list_, path_);
}

void StagingFile::move_to(const std::string& target)
{
    // A failed rename throws with path_ still set, so the destructor removes the file and its
    // listing.
    fs::rename(fs_path(path_), fs_path(target));
    const std::string moved = path_;
    path_.clear();
    unlist(list_, moved);
}

std::vector<std::string> remove_unfinished_copies(const std::string& db_path)
{
    const std::string list = unfinished_list_path(db_path);
    std::vector<std::string> removed;
    for (const auto& p : listed(list))
        if (remove_with_companions(p))
            removed.push_back(p);
    std::error_code ec;
    fs::remove(fs_path(list), ec);
    fs::remove(fs_path(list + ".tmp"), ec);
    return removed;
}

}  // namespace bank_draft
