#pragma once

#include <string>
#include <vector>

namespace bank_draft {

// A file the program writes before it takes its final name: the incoming
// register of a restore, a dated copy, a backup. It is created under a name
// no file bears yet (the wanted name, else that name with "-2", "-3", ...
// after it), so a file of the user's is never written over or removed. Until
// it is renamed into place or removed, its path is listed beside the
// register at `db_path`, so that the next start can remove what a killed run
// left.
class StagingFile {
public:
    StagingFile(const std::string& db_path, const std::string& wanted);
    // Removes the file and SQLite's files beside it unless it was moved.
    ~StagingFile();
    StagingFile(const StagingFile&) = delete;
    StagingFile& operator=(const StagingFile&) = delete;

    const std::string& path() const { return path_; }
    // Renames the file over `target`; it is then no longer a staging file.
    void move_to(const std::string& target);

private:
    std::string list_;
    std::string path_;
};

// Removes every staging file a killed or failed run left, with SQLite's
// files beside it, and returns the paths removed. Only the holder of the
// single-instance guard may call it: a running copy's files are listed too.
std::vector<std::string> remove_unfinished_copies(const std::string& db_path);

// The file that lists the staging files in use beside the register at
// `db_path`: `db_path`.unfinished.
std::string unfinished_list_path(const std::string& db_path);

}  // namespace bank_draft
