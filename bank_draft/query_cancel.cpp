/*
 * Carries a cancel across threads through an atomic flag, read without the lock, and a callback
 * that runs under it.
 */
#include "query_cancel.h"

#include <utility>

namespace bank_draft {

void QueryCancel::cancel()
{
    std::lock_guard lock(mutex_);
    cancelled_.store(true, std::memory_order_release);
    if (interrupt_)
        interrupt_();
}

void QueryCancel::throw_if_cancelled() const
{
    if (cancelled())
        throw QueryCancelled();
}

void QueryCancel::set_interrupt(std::function<void()> interrupt)
{
    std::lock_guard lock(mutex_);
    interrupt_ = std::move(interrupt);
    if (cancelled() && interrupt_)
        interrupt_();
}

void QueryCancel::clear_interrupt()
{
    // Waits for an interrupt already running, so its target may go once this returns; the
    // interrupt itself must not call back here, or it deadlocks.
    std::lock_guard lock(mutex_);
    interrupt_ = nullptr;
}

}  // namespace bank_draft
