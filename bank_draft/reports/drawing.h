#pragma once

#include <string>
#include <variant>
#include <vector>

namespace bank_draft {

// A chart as a list of canvas items in drawing order, in canvas pixels with
// y downwards. Colours are "#RRGGBB" (or "#RGB"); an empty colour draws nothing.

struct ChartFont {
    std::string family = "Segoe UI";
    int size = 9;  // points
    bool bold = false;
    bool operator==(const ChartFont&) const = default;
};

struct LineItem {
    double x1, y1, x2, y2;
    std::string color;
    double width = 1;
    std::vector<double> dash;  // on, off, ... lengths; empty for a solid line
    bool operator==(const LineItem&) const = default;
};

// Corners in any order.
struct RectItem {
    double x1, y1, x2, y2;
    std::string fill;
    std::string outline;
    double outline_width = 1;
    bool operator==(const RectItem&) const = default;
};

// A pie slice of the ellipse in the box, from `start` degrees (three o'clock)
// over `extent` degrees, anticlockwise when positive.
struct PieSliceItem {
    double x1, y1, x2, y2;
    double start;
    double extent;
    std::string fill;
    std::string outline;
    double outline_width = 1;
    bool operator==(const PieSliceItem&) const = default;
};

// `anchor` says which point of the text's box sits at (x, y): "center", a
// side "n", "s", "e", "w", or a corner "ne", "nw", "se", "sw". The text turns
// by `angle` degrees anticlockwise about that point.
struct TextItem {
    double x, y;
    std::string text;
    std::string anchor = "center";
    ChartFont font;
    std::string color;
    double angle = 0;
    bool operator==(const TextItem&) const = default;
};

using ChartItem = std::variant<LineItem, RectItem, PieSliceItem, TextItem>;

struct Drawing {
    std::vector<ChartItem> items;
};

}  // namespace bank_draft
