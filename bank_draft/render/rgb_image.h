#pragma once

#include <cstddef>
#include <vector>

namespace bank_draft {

// 8-bit RGB pixels without alpha, rows `stride` bytes apart.
struct RgbImage {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<unsigned char> pixels;

    // Vector code may read a few bytes past the last row: images made here
    // keep this much spare capacity after their pixels.
    static constexpr std::size_t SLACK = 64;

    const unsigned char* row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * stride; }
};

}  // namespace bank_draft
