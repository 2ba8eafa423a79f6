#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>

namespace bank_draft {

// Lets a newer request stop an older one running on another thread. The
// worker sets what interrupts the step it is in (a database query); cancel()
// runs that at once, from the cancelling thread, or as soon as one is set.
class QueryCancel {
public:
    void cancel();
    bool cancelled() const { return cancelled_.load(std::memory_order_acquire); }
    // Throws QueryCancelled once cancelled: for work between two queries.
    void throw_if_cancelled() const;

    // While set, cancel() calls `interrupt`; it is called here at once when
    // the request is already cancelled. Cleared before what it interrupts
    // goes away.
    void set_interrupt(std::function<void()> interrupt);
    void clear_interrupt();

private:
    std::mutex mutex_;
    std::function<void()> interrupt_;
    std::atomic<bool> cancelled_{false};
};

// Work stopped because a newer request replaced it; never shown to the user.
class QueryCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

}  // namespace bank_draft
