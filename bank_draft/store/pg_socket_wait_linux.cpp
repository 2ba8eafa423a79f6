/*
 * Waits with poll against a deadline fixed once on the steady clock, so repeated signals cannot
 * stretch the wait.
 */
#include "pg_socket_wait.h"

#include <poll.h>

#include <cerrno>
#include <chrono>

namespace bank_draft {

SocketWait wait_readable(int socket, int timeout_ms)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Rounded up, so 0.4 ms left waits 1 ms instead of spinning on polls of 0.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
        pollfd fd{socket, POLLIN, 0};
        int rc = poll(&fd, 1, left > 0 ? static_cast<int>(left) : 0);
        if (rc > 0)
            return SocketWait::readable;  // data, or a hang-up the next read reports
        if (rc == 0)
            return SocketWait::timed_out;
        if (errno != EINTR)
            return SocketWait::failed;
    }
}

}  // namespace bank_draft
