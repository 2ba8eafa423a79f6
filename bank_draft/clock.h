#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace bank_draft {

// The source of "now" for serials, timestamps and backup names; tests replace it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;
};

const Clock& clock();
// Replaces the clock; nullptr restores the system clock.
void set_clock(std::shared_ptr<const Clock> clock);

// strftime of `when` in local time.
std::string format_local(std::chrono::system_clock::time_point when, const char* format);
// strftime of clock().now() in local time.
std::string now_text(const char* format);

}  // namespace bank_draft
