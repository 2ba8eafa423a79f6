/*
 * Turns a local date and time into the fixed instant the clock reports, and can install such a
 * clock for the program.
 */
#include "support/fixed_clock.h"

#include <ctime>

namespace bank_draft::testing {

FixedClock::FixedClock(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    now_ = std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

std::shared_ptr<FixedClock> install_fixed_clock(int year, int month, int day, int hour, int minute, int second)
{
    auto c = std::make_shared<FixedClock>(year, month, day, hour, minute, second);
    set_clock(c);
    return c;
}

}  // namespace bank_draft::testing
