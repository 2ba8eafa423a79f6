/*
 * Converts window geometry to and from text and computes centred positions. The parser moves
 * through a string_view with small readers, each removing what it accepted from the front and
 * returning false on a mismatch, which ends the parse with no result.
 */
#include "window_geometry.h"

#include <charconv>
#include <cstdio>

namespace bank_draft {
namespace {

// Up to six digits: no screen is wider, and nothing can overflow.
bool read_number(std::string_view& s, int& out)
{
    std::size_t n = 0;
    while (n < s.size() && s[n] >= '0' && s[n] <= '9')
        ++n;
    // Seven digits are refused as a whole, not split after the sixth.
    if (n == 0 || n > 6)
        return false;
    std::from_chars(s.data(), s.data() + n, out);
    s.remove_prefix(n);
    return true;
}

bool read_char(std::string_view& s, char c)
{
    if (s.empty() || s.front() != c)
        return false;
    s.remove_prefix(1);
    return true;
}

// "+N", "+-N" or "-N"; `extent` and `size` turn a "-N" into a near-edge offset.
bool read_position(std::string_view& s, int extent, int size, int& out)
{
    if (s.empty() || (s.front() != '+' && s.front() != '-'))
        return false;
    const bool from_far_edge = s.front() == '-';
    s.remove_prefix(1);
    const bool negative = read_char(s, '-');
    int v = 0;
    if (!read_number(s, v))
        return false;
    if (negative)
        v = -v;
    // On a 1920 pixel screen with a 1200 pixel window, "-10" gives 1920 - 1200 - 10 = 710, and
    // "--10" gives 730, past the far edge.
    out = from_far_edge ? extent - size - v : v;
    return true;
}

}  // namespace

int centred_origin(int screen, int window)
{
    const int v = screen - window;
    // Integer division rounds towards zero, so negatives are handled apart: 1023 - 1200 = -177
    // gives -(178 / 2) = -89, where plain division would give -88.
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

std::optional<WindowGeometry> parse_geometry(std::string_view text, int screen_width, int screen_height)
{
    WindowGeometry g;
    std::string_view s = text;
    if (!read_number(s, g.width) || !read_char(s, 'x') || !read_number(s, g.height))
        return std::nullopt;
    if (g.width < 1 || g.height < 1)
        return std::nullopt;
    // Size is read before position because a "-N" offset needs it.
    if (!read_position(s, screen_width, g.width, g.left) || !read_position(s, screen_height, g.height, g.top))
        return std::nullopt;
    if (!s.empty())
        return std::nullopt;
    return g;
}

std::string geometry_text(const WindowGeometry& g)
{
    char buf[64];
    // The plus signs are literal, so a left of -88 prints as "+-88", which read_position reads
    // back as -88.
    std::snprintf(buf, sizeof buf, "%dx%d+%d+%d", g.width, g.height, g.left, g.top);
    return buf;
}

WindowGeometry default_geometry(int screen_width, int screen_height)
{
    return {kDefaultWidth, kDefaultHeight, centred_origin(screen_width, kDefaultWidth),
            centred_origin(screen_height, kDefaultHeight)};
}

}  // namespace bank_draft
