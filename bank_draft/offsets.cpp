#include "offsets.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace bank_draft {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// digits [. digits] or . digits, then [e|E [sign] digits], and nothing else:
// from_chars alone would also take "inf", "nan" and hexadecimal forms.
bool is_plain_decimal(std::string_view s)
{
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < s.size() && is_digit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        const std::size_t start = i;
        while (i < s.size() && is_digit(s[i]))
            ++i;
        if (i == start)
            return false;
    }
    return i == s.size();
}

}  // namespace

std::optional<double> parse_offset(std::string_view text)
{
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!is_plain_decimal(text))
        return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return negative ? -v : v;
}

std::string offset_text(double mm)
{
    // A finite double has at most 309 digits before the point.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.2f", mm);
    return buf;
}

std::string offset_status_text(double x_mm, double y_mm)
{
    return "Offset set to X=" + offset_text(x_mm) + "mm Y=" + offset_text(y_mm) + "mm";
}

}  // namespace bank_draft
