#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bank_draft {

// A window's client size and the top-left corner of its frame, in pixels.
struct WindowGeometry {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    bool operator==(const WindowGeometry&) const = default;
};

inline constexpr int kDefaultWidth = 1200;
inline constexpr int kDefaultHeight = 700;

// Reads the stored geometry text "WxH+X+Y". A position written "+N" (N may be
// negative, as in "+-88") is the distance of the left or top edge from the
// screen's; "-N" is the distance of the right or bottom edge from the
// screen's right or bottom, as window managers read it. Anything else, and a
// size under one pixel, is none.
std::optional<WindowGeometry> parse_geometry(std::string_view text, int screen_width, int screen_height);

// "1200x700+360+190"; a negative position is written "+-88".
std::string geometry_text(const WindowGeometry& g);

// The near-edge offset that centres `window` pixels on `screen` pixels,
// rounded down: negative on a screen smaller than the window.
int centred_origin(int screen, int window);

// 1200 x 700 centred, the offsets rounded down (negative on a small screen).
WindowGeometry default_geometry(int screen_width, int screen_height);

}  // namespace bank_draft
