#include "atomic_file.h"

#include "app_paths.h"
#include "errors.h"
#include "translations.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace bank_draft {

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& reason)
{
    throw Error(t("err_file_not_written", {{"path", path}, {"reason", reason}}));
}

// The system's reason, or ours when the library kept it to itself.
std::string errno_reason(int err)
{
    if (err != 0)
        return std::generic_category().message(err);
    return t("err_write_failed");
}

// Data that only sits in the page cache is lost with the power; the rename
// must not reach the disk before the content does.
int sync_path(const std::string& path, bool directory)
{
#ifndef _WIN32
    int fd = ::open(path.c_str(), directory ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0)
        return errno;
    int err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return err;
#else
    if (directory)
        return 0;  // the rename is durable once MoveFileEx returns
    int fd = _wopen(fs_path(path).c_str(), _O_RDWR | _O_BINARY);
    if (fd < 0)
        return errno;
    int err = _commit(fd) == 0 ? 0 : errno;
    _close(fd);
    return err;
#endif
}

// Removes the temporary file unless the rename has taken it.
class TempFile {
public:
    explicit TempFile(std::string path) : path_(std::move(path)) {}
    ~TempFile()
    {
        if (!released_) {
            std::error_code ec;
            std::filesystem::remove(fs_path(path_), ec);
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }
    void release() { released_ = true; }

private:
    std::string path_;
    bool released_ = false;
};

}  // namespace

void write_file_atomically(const std::string& path, const std::function<void(std::ostream&)>& write)
{
    TempFile tmp(path + ".tmp");
    {
        errno = 0;
        std::ofstream out(fs_path(tmp.path()), std::ios::binary | std::ios::trunc);
        if (!out)
            fail(path, errno_reason(errno));
        write(out);
        errno = 0;
        out.flush();
        if (!out)
            fail(path, errno_reason(errno));
        out.close();
        if (!out)
            fail(path, errno_reason(errno));
    }
    if (int err = sync_path(tmp.path(), false))
        fail(path, errno_reason(err));
    std::error_code ec;
    std::filesystem::rename(fs_path(tmp.path()), fs_path(path), ec);
    if (ec)
        fail(path, ec.message());
    tmp.release();
    const auto dir = fs_path(path).parent_path();
    sync_path(dir.empty() ? std::string(".") : dir.string(), true);
}

}  // namespace bank_draft
