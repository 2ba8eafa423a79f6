#pragma once

#include "render/rgb_image.h"

#include <memory>
#include <string>

namespace bank_draft {

// A one-page PDF exactly the size of a sheet, onto which a picture is drawn
// at true size: what a print queue that takes PDF receives for one page.
// Failures throw Error.
class SheetPdf {
public:
    SheetPdf(double width_pt, double height_pt);
    ~SheetPdf();
    SheetPdf(const SheetPdf&) = delete;
    SheetPdf& operator=(const SheetPdf&) = delete;

    // Draws `image` over the rectangle whose top-left corner is (x, y) points
    // from the sheet's top-left corner.
    void draw_image(const RgbImage& image, double x, double y, double width, double height);
    std::string bytes();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bank_draft
