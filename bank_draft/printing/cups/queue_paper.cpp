#include "printing/cups/queue_paper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace bank_draft {

namespace {

constexpr int SIZE_TOLERANCE = 50;  // hundredths of a millimetre

std::string mm_text(int hundredths)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", hundredths / 100.0);
    std::string s = buf;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s;
}

}  // namespace

int floor_to_points(int hundredths_mm)
{
    // A hair of slack so that an exact point size survives the division.
    return static_cast<int>(std::floor(hundredths_mm * 72.0 / 2540.0 + 1e-9));
}

// Rounded up, so that a queue converting back to points and rounding down
// finds the same whole points again.
int points_to_hundredths(int points) { return static_cast<int>(std::ceil(points * 2540.0 / 72.0 - 1e-9)); }

std::pair<int, int> sheet_points(const QueuePaper& paper)
{
    if (paper.media.rfind("custom_", 0) == 0)
        return {floor_to_points(paper.width), floor_to_points(paper.length)};
    const auto nearest = [](int hundredths) { return static_cast<int>(std::lround(hundredths * 72.0 / 2540.0)); };
    return {nearest(paper.width), nearest(paper.length)};
}

QueuePaper choose_queue_paper(const QueuePapers& papers, const PaperRequest& request)
{
    if (request.form_name) {
        const std::string& name = *request.form_name;
        for (const QueuePaper& p : papers.fixed)
            if (p.name == name || p.media == name)
                return p;
    }
    if (!request.size || request.size->first.um <= 0 || request.size->second.um <= 0)
        return papers.default_paper;
    // Hundredths of a millimetre, the unit a queue describes its papers in.
    const int width = static_cast<int>(request.size->first.um / 10);
    const int length = static_cast<int>(request.size->second.um / 10);
    for (const QueuePaper& p : papers.fixed)
        if (std::abs(p.width - width) <= SIZE_TOLERANCE && std::abs(p.length - length) <= SIZE_TOLERANCE)
            return p;
    if (papers.custom) {
        const QueuePapers::Range& r = *papers.custom;
        const int w = points_to_hundredths(floor_to_points(width));
        // Longer than the queue feeds: cut at its longest sheet, as a driver
        // clamps the length; the printable area then tells the difference.
        const int l = std::min(points_to_hundredths(floor_to_points(length)), r.max_length);
        if (w >= r.min_width && w <= r.max_width && l >= r.min_length) {
            const std::string size = mm_text(w) + "x" + mm_text(l) + "mm";
            const std::string name = request.form_name ? *request.form_name : "Custom";
            return {"custom_" + size + "_" + size, name, w, l, r.left, r.right, r.top, r.bottom};
        }
    }
    return papers.default_paper;
}

}  // namespace bank_draft
