#include "temp_file.h"

#include "app_paths.h"
#include "errors.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

namespace bank_draft {

TempFile::TempFile(const std::string& suffix)
{
    std::error_code ec;
    auto dir = std::filesystem::temp_directory_path(ec);
    if (ec)
        throw Error("No temporary folder is available: " + ec.message());
    std::random_device rd;
    std::mt19937_64 gen(rd());
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<int> pick(0, sizeof(alphabet) - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "velmora-";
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
    throw Error("A temporary file cannot be created in " + utf8_of(dir) + ".");
}

TempFile TempFile::adopt(std::string path)
{
    TempFile f;
    f.path_ = std::move(path);
    return f;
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
