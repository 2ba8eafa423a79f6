/*
 * Supplies the current time through one replaceable clock shared by the process, and formats times
 * as local text. now_text goes through clock(), so a clock set with set_clock governs it too.
 */
#include "clock.h"

#include <ctime>

namespace bank_draft {
namespace {

class SystemClock final : public Clock {
public:
    std::chrono::system_clock::time_point now() const override
    {
        return std::chrono::system_clock::now();
    }
};

// Built on first use, so it is ready even for code running during static initialisation.
std::shared_ptr<const Clock>& current()
{
    static std::shared_ptr<const Clock> c = std::make_shared<SystemClock>();
    return c;
}

}  // namespace

const Clock& clock() { return *current(); }

void set_clock(std::shared_ptr<const Clock> c)
{
    current() = c ? std::move(c) : std::make_shared<SystemClock>();
}

std::string format_local(std::chrono::system_clock::time_point when, const char* format)
{
    std::time_t tt = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &tt);
#else
    localtime_r(&tt, &tm);
#endif
    char buf[128];
    // strftime returns 0 when the text does not fit the buffer, which gives an empty string.
    std::size_t n = std::strftime(buf, sizeof buf, format, &tm);
    return std::string(buf, n);
}

std::string now_text(const char* format) { return format_local(clock().now(), format); }

}  // namespace bank_draft
