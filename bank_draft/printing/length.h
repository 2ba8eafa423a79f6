#pragma once

#include <cmath>
#include <cstdint>

namespace bank_draft {

// A length on paper in whole micrometres: what every size and position
// crossing the printing seam is carried in. The conversions to the units
// the backends speak (millimetres, points, device pixels) are these.
struct Length {
    std::int64_t um = 0;

    static Length from_mm(double mm) { return {static_cast<std::int64_t>(std::llround(mm * 1000.0))}; }
    static Length from_points(double pt) { return from_mm(pt * 25.4 / 72.0); }
    constexpr double mm() const { return static_cast<double>(um) / 1000.0; }
    constexpr double points() const { return static_cast<double>(um) * 72.0 / 25400.0; }
    // Device pixels at `dpi`, not rounded.
    constexpr double pixels(int dpi) const { return static_cast<double>(um) * dpi / 25400.0; }
    static Length from_pixels(int px, int dpi) { return from_mm(px * 25.4 / dpi); }

    constexpr Length operator+(Length o) const { return {um + o.um}; }
    constexpr Length operator-(Length o) const { return {um - o.um}; }
    auto operator<=>(const Length&) const = default;
};

inline Length mm(double v) { return Length::from_mm(v); }

}  // namespace bank_draft
