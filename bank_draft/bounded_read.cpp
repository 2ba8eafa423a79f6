/*
 * Reads a file into memory under a hard size limit. The platform wrappers at the top give both
 * systems the same open, size, read and close calls, and read_regular_file runs them in that order
 * on one descriptor. The size found at the start only picks the first buffer; the limit is
 * enforced again while reading.
 */
#include "bounded_read.h"

#include "app_paths.h"
#include "errors.h"
#include "translations.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace bank_draft {

namespace {

#ifdef _WIN32
int open_nonblocking(const std::string& path)
{
    return _wopen(fs_path(path).c_str(), _O_RDONLY | _O_BINARY);
}
bool regular_size(int fd, long long& size)
{
    struct _stat64 st {};
    if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG)
        return false;
    size = st.st_size;
    return true;
}
long long read_some(int fd, char* buf, std::size_t n) { return _read(fd, buf, static_cast<unsigned>(n)); }
void close_fd(int fd) { _close(fd); }
#else
int open_nonblocking(const std::string& path)
{
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait forever.
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}
bool regular_size(int fd, long long& size)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    size = st.st_size;
    return true;
}
long long read_some(int fd, char* buf, std::size_t n) { return ::read(fd, buf, n); }
void close_fd(int fd) { ::close(fd); }
#endif

// Owns the descriptor so that each throw below still closes it. Copying is disabled because two
// owners would close the same number twice.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            close_fd(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::string read_regular_file(const std::string& path, std::size_t max_bytes)
{
    Fd fd(open_nonblocking(path));
    if (fd.get() < 0)
        throw Error(t("err_file_cannot_open", {{"path", path}}));
    long long size = 0;
    // Asked of the open descriptor, not the path, so the file checked is the file read even if the
    // name is replaced in between.
    if (!regular_size(fd.get(), size))
        throw Error(t("err_file_not_regular", {{"path", path}}));
    if (size < 0 || static_cast<unsigned long long>(size) > max_bytes)
        throw Error(t("err_file_too_large", {{"path", path}}));
    // Read to the end, but never past the limit: the file may grow meanwhile.
    std::string data(static_cast<std::size_t>(size) + 1, '\0');
    // The buffer has one byte more than the reported size, so an unchanged file ends without
    // growing it: 10 bytes fill 10 of 11, and the next read returns 0.
    std::size_t used = 0;
    for (;;) {
        if (used == data.size()) {
            if (data.size() > max_bytes)
                throw Error(t("err_file_too_large", {{"path", path}}));
            // The buffer stops at one byte past the limit, and filling that byte proves the file
            // too large. With a limit of 100 and a reported size of 60 it goes from 61 to 101, not
            // 122.
            data.resize(std::min(max_bytes + 1, data.size() * 2));
        }
        long long n = read_some(fd.get(), data.data() + used, data.size() - used);
        // A signal interrupted the read before any data arrived; nothing is lost by trying again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw Error(t("err_file_cannot_read", {{"path", path}}));
        if (n == 0)
            break;
        used += static_cast<std::size_t>(n);
    }
    if (used > max_bytes)
        throw Error(t("err_file_too_large", {{"path", path}}));
    data.resize(used);
    return data;
}

}  // namespace bank_draft
