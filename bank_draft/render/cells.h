#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bank_draft {

// A row of pre-printed boxes on the form, one character to a box.
struct CellSpec {
    enum class Align { left, right };

    int count = 1;
    double pitch_mm = 5.0;      // centre to centre
    std::vector<int> groups;    // empty: one group of `count`
    double group_gap_mm = 0.0;  // added between two groups
    Align align = Align::left;
    std::string skip;  // characters never put into a box, e.g. "/" or " "

    bool operator==(const CellSpec&) const = default;
};

// What a layout may ask of a row of cells.
inline constexpr int CELLS_MAX_COUNT = 64;
inline constexpr double CELLS_MIN_PITCH_MM = 1.0;
inline constexpr double CELLS_MAX_PITCH_MM = 30.0;

// The centre of cell `index` measured from the left edge of the first cell.
double cell_centre_mm(const CellSpec& cells, int index);
// From the left edge of the first cell to the right edge of the last.
double cells_width_mm(const CellSpec& cells);

// One character put into its cell.
struct PlacedChar {
    std::string text;  // one user-perceived character, UTF-8
    int cell = 0;
    double centre_mm = 0.0;  // from the left edge of the first cell
};

// The characters of a text in their cells: in logical order, the skipped
// characters left out. When the text has more characters than there are
// cells nothing is placed and `chars` tells how many there were.
struct CellFit {
    std::vector<PlacedChar> placed;
    std::size_t chars = 0;
    bool fits = true;
};

CellFit place_in_cells(std::string_view text, const CellSpec& cells);

}  // namespace bank_draft
