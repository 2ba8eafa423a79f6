#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bank_draft {

// How wide a text is drawn, and what of it cannot be drawn.
struct TextMeasure {
    double width_pt = 0.0;
    std::u32string missing;  // characters that no installed font has
};

// A one-page PDF being written. Text goes out in the standard, non-embedded
// Helvetica faces when every character exists in windows-1252; any other text
// is shaped and drawn with the installed fonts' own glyphs, embedded with the
// map back to its characters. Every failure throws Error.
class PdfWriter {
public:
    PdfWriter(double width_pt, double height_pt);
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    void set_fill_rgb(double r, double g, double b);
    // A straight line of `width` points in the fill colour.
    void draw_line(double x1, double y1, double x2, double y2, double width);
    // The outline of a rectangle, its lines `width` points wide.
    void draw_rect(double x, double y, double w, double h, double width);
    // Stretches a PNG, JPEG or other decodable image over the rectangle.
    void draw_image(const std::string& path, double x, double y, double w, double h);
    // The same for the bytes of a file that read_background_image has checked;
    // `path` names it in messages.
    void draw_image_data(const std::string& data, const std::string& path, double x, double y, double w, double h);
    TextMeasure measure_text(std::string_view utf8, bool bold, double size);
    // One line of text with its baseline starting at (x, y), in points.
    // Characters that measure_text reports missing are left out.
    void draw_text(std::string_view utf8, double x, double y, bool bold, double size);
    void save(const std::string& path);
    // The finished file's bytes, for a reader that takes them from memory.
    std::string data();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The text in windows-1252, or nothing when a character has no place there.
// Control characters become blanks: a bill value is always one line.
std::optional<std::string> to_windows_1252(std::string_view utf8);

}  // namespace bank_draft
