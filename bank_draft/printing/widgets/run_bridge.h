#pragma once

#include "printing/print_run.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace bank_draft {

// A run's state shared between the GUI thread and its worker: the user's
// Cancel, and the answer to a printer error the worker waits for.
struct RunBridge {
    std::atomic<bool> cancel{false};
    std::mutex m;
    std::condition_variable answered;
    std::optional<RunChoice> answer;
    bool closing = false;  // the command goes: no one will answer

    // On the worker: waits for the GUI thread's answer.
    RunChoice wait()
    {
        std::unique_lock lock(m);
        answered.wait(lock, [this] { return answer.has_value() || closing; });
        const RunChoice c = closing ? RunChoice::stop : *answer;
        answer.reset();
        return c;
    }
    void give(RunChoice c)
    {
        {
            std::lock_guard lock(m);
            answer = c;
        }
        answered.notify_all();
    }
    void close()
    {
        {
            std::lock_guard lock(m);
            closing = true;
        }
        cancel = true;
        answered.notify_all();
    }
};

}  // namespace bank_draft
