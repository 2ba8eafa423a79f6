#pragma once

#include "clock.h"

#include <chrono>
#include <memory>

namespace bank_draft::testing {

// A clock that stands still at a given local time until advanced.
class FixedClock : public Clock {
public:
    FixedClock(int year, int month, int day, int hour, int minute, int second);
    std::chrono::system_clock::time_point now() const override { return now_; }
    void advance(std::chrono::seconds s) { now_ += s; }

private:
    std::chrono::system_clock::time_point now_;
};

// Installs a FixedClock as the program's clock and returns it.
std::shared_ptr<FixedClock> install_fixed_clock(int year, int month, int day, int hour, int minute, int second);

}  // namespace bank_draft::testing
