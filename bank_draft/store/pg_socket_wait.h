#pragma once

namespace bank_draft {

enum class SocketWait { readable, timed_out, failed };

// Waits up to `timeout_ms` for `socket` to have something to read. A signal
// that interrupts the wait restarts it for the time that is left.
SocketWait wait_readable(int socket, int timeout_ms);

}  // namespace bank_draft
