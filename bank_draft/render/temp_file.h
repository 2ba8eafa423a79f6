#pragma once

#include <string>

namespace bank_draft {

// A file created under a new unique name in a folder of the user's own in the
// system's temporary directory, and removed when this object goes, unless
// released to a caller that then owns its deletion.
class TempFile {
public:
    // Creates an empty file whose name ends in `suffix`; throws Error when the
    // temporary directory cannot take it.
    explicit TempFile(const std::string& suffix);
    ~TempFile();
    TempFile(TempFile&& other) noexcept;
    TempFile& operator=(TempFile&&) = delete;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& path() const { return path_; }
    // Hands the file to the caller: it is no longer removed here.
    std::string release();

private:
    std::string path_;
};

// Names the folder whose program creates the temporary files from now on
// (`owner_key`: app_dir_key of its data folder). Their names start with it,
// so that a start sweeps only its own folder's files. The shell sets it once
// at start, before any temporary file is made.
void set_temp_file_owner(const std::string& owner_key);

// Removes the temporary files that earlier runs on the owner's folder left (a
// run killed while previewing). Call it only while holding the single-instance
// guard: a running copy's files would go too. Does nothing before an owner is
// set.
void sweep_temp_files();

}  // namespace bank_draft
