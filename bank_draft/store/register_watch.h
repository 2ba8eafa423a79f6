#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bank_draft {

// How a RegisterWatch paces itself; tests shorten the pauses.
struct RegisterWatchPace {
    // Notices that arrive this long after the first are told with it: a save
    // touching three tables, or a burst of saves, is one report.
    std::chrono::milliseconds gather{150};
    // The pause before connecting again after the connection was lost or refused.
    std::chrono::milliseconds retry{3000};
    // After this long without a notice the connection is asked whether it
    // still stands: one whose server went away (a computer woken from sleep,
    // a server restarted behind a router) would otherwise stay silent.
    std::chrono::milliseconds probe{30000};
};

// Follows the changes committed to the register at `location` and calls
// `on_change` with the names of the tables changed, sorted, each once. Only
// a server register tells its changes; for a register file the watch does
// nothing.
//
// The watch keeps a server connection of its own, never one of the pool: a
// connection that listens would hand its notices to whoever leased it next.
// When that connection is lost, the watch waits `pace.retry` and connects
// again, and once it listens again it reports every register table, since
// changes made meanwhile were told to no one. `on_change` is called on the
// watch's thread, must not throw, and is never called once the destructor
// has returned; the destructor stops the thread within a tenth of a second,
// or, while a connection is being opened, within the few seconds that
// opening may take.
class RegisterWatch {
public:
    using OnChange = std::function<void(const std::vector<std::string>& tables)>;

    RegisterWatch(const std::string& location, OnChange on_change, RegisterWatchPace pace = {});
    ~RegisterWatch();
    RegisterWatch(const RegisterWatch&) = delete;
    RegisterWatch& operator=(const RegisterWatch&) = delete;

    // False for a register file: nothing will ever be told.
    bool active() const { return thread_.joinable(); }
    // The server process of the connection the watch listens on (what
    // pg_stat_activity lists it by); 0 while it is not listening.
    int server_pid() const { return server_pid_.load(); }

private:
    void run(const std::string& conninfo);
    // Listens on `conninfo` until stopped (returns) or the connection is lost (throws).
    void listen_on(const std::string& conninfo, bool tell_reconnect);
    // Waits `pause` unless stopped first; false when stopped.
    bool rest(std::chrono::milliseconds pause);
    bool stopping();

    OnChange on_change_;
    RegisterWatchPace pace_;
    std::atomic<int> server_pid_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;  // last: started once everything it reads is set
};

}  // namespace bank_draft
