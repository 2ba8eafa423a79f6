/*
 * Makes a single WSAPoll call for the socket and turns its count, zero or error into a SocketWait.
 */
#include "pg_socket_wait.h"

#include <winsock2.h>

namespace bank_draft {

SocketWait wait_readable(int socket, int timeout_ms)
{
    WSAPOLLFD fd{static_cast<SOCKET>(socket), POLLRDNORM, 0};
    int rc = WSAPoll(&fd, 1, timeout_ms);
    if (rc > 0)
        return SocketWait::readable;
    return rc == 0 ? SocketWait::timed_out : SocketWait::failed;
}

}  // namespace bank_draft
