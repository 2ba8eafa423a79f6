#include "cells.h"

#include "unicode_text.h"

#include <algorithm>

namespace bank_draft {

namespace {

// The group that cell `index` belongs to.
int group_of(const CellSpec& cells, int index)
{
    int end = 0;
    for (std::size_t g = 0; g < cells.groups.size(); ++g) {
        end += cells.groups[g];
        if (index < end)
            return static_cast<int>(g);
    }
    return cells.groups.empty() ? 0 : static_cast<int>(cells.groups.size()) - 1;
}

}  // namespace

double cell_centre_mm(const CellSpec& cells, int index)
{
    return (index + 0.5) * cells.pitch_mm + group_of(cells, index) * cells.group_gap_mm;
}

double cells_width_mm(const CellSpec& cells)
{
    return cells.count <= 0 ? 0.0 : cell_centre_mm(cells, cells.count - 1) + cells.pitch_mm / 2;
}

CellFit place_in_cells(std::string_view text, const CellSpec& cells)
{
    // Whole characters, so that an accented letter or a combined sign keeps
    // its box; the order stays the stored one, which keeps digits in the
    // order they are read even inside right-to-left text.
    const std::u16string u16 = to_utf16(one_line(text));
    const std::u16string skip = to_utf16(cells.skip);
    const std::vector<std::size_t> starts = grapheme_starts(u16);
    std::vector<std::string> chars;
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        const std::u16string_view c = std::u16string_view(u16).substr(starts[i], starts[i + 1] - starts[i]);
        if (c.size() == 1 && skip.find(c[0]) != std::u16string::npos)
            continue;
        chars.push_back(to_utf8(c));
    }
    CellFit fit;
    fit.chars = chars.size();
    if (chars.size() > static_cast<std::size_t>(std::max(cells.count, 0))) {
        fit.fits = false;
        return fit;
    }
    const int first = cells.align == CellSpec::Align::right ? cells.count - static_cast<int>(chars.size()) : 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const int cell = first + static_cast<int>(i);
        fit.placed.push_back({std::move(chars[i]), cell, cell_centre_mm(cells, cell)});
    }
    return fit;
}

}  // namespace bank_draft
