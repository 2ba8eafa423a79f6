#include "single_instance.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace bank_draft {
namespace {

// A Unix socket bound to a name in the abstract namespace: visible to every
// user and session of the machine (its network namespace), owned by no file,
// and released by the kernel the moment the process ends, however it ends.
// Anyone may bind any name there, hence one name per application directory.
class SocketGuard final : public InstanceGuard {
public:
    explicit SocketGuard(const std::string& name)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0)
            return;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // sun_path[0] stays '\0': the abstract namespace.
        std::size_t len = std::min(name.size(), sizeof(addr.sun_path) - 1);
        std::memcpy(addr.sun_path + 1, name.data(), len);
        auto addr_len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + len);
        if (::bind(fd_, reinterpret_cast<const sockaddr*>(&addr), addr_len) == 0) {
            state_ = State::acquired;
            return;
        }
        state_ = errno == EADDRINUSE ? State::already_running : State::unavailable;
        ::close(fd_);
        fd_ = -1;
    }
    ~SocketGuard() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    SocketGuard(const SocketGuard&) = delete;
    SocketGuard& operator=(const SocketGuard&) = delete;

    State state() const override { return state_; }

private:
    int fd_ = -1;
    State state_ = State::unavailable;
};

}  // namespace

std::unique_ptr<InstanceGuard> acquire_instance_guard(const std::string& name)
{
    return std::make_unique<SocketGuard>(name);
}

}  // namespace bank_draft
