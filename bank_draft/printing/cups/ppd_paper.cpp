/*
 * Adds a paper to a PPD by copying the text line by line and slipping in four new lines at fixed
 * anchors. The new lines are built first; the copy then counts the anchors it meets, and the
 * result stands only if the count comes out at four.
 */
#include "printing/cups/ppd_paper.h"

#include <cstdio>
#include <sstream>

namespace bank_draft {

namespace {

std::string points(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", v);
    return buffer;
}

bool starts_with(const std::string& line, const std::string& prefix) { return line.rfind(prefix, 0) == 0; }

}  // namespace

std::optional<std::string> ppd_with_paper(const std::string& ppd, const PpdPaper& paper)
{
    const std::string option = paper.keyword + "/" + paper.text + ": ";
    const std::string set_page =
        "\"<</PageSize[" + points(paper.width) + " " + points(paper.length) + "]/ImagingBBox null>>setpagedevice\"";
    const std::string page_size = "*PageSize " + option + set_page;
    const std::string page_region = "*PageRegion " + option + set_page;
    // The area is given as two corners, not as margins: a 595 x 842 sheet with margins of 10 gives
    // "10 10 585 832", each with three decimals.
    const std::string imageable = "*ImageableArea " + option + "\"" + points(paper.left) + " " +
                                  points(paper.bottom) + " " + points(paper.width - paper.right) + " " +
                                  points(paper.length - paper.top) + "\"";
    const std::string dimension =
        "*PaperDimension " + option + "\"" + points(paper.width) + " " + points(paper.length) + "\"";

    std::istringstream in(ppd);
    std::string out;
    std::string line;
    int placed = 0;
    while (std::getline(in, line)) {
        // Matching ignores a trailing carriage return, while the copied line keeps it.
        std::string bare = line;
        if (!bare.empty() && bare.back() == '\r')
            bare.pop_back();
        // The "/" or ":" after the keyword ends it, so that "A4" does not match "A4Small".
        if (starts_with(bare, "*PageSize " + paper.keyword + "/") || starts_with(bare, "*PageSize " + paper.keyword + ":"))
            return std::nullopt;
        // Size options go before the closing line, to stay inside their group.
        if (starts_with(bare, "*CloseUI: *PageSize")) {
            out += page_size + "\n";
            ++placed;
        } else if (starts_with(bare, "*CloseUI: *PageRegion")) {
            out += page_region + "\n";
            ++placed;
        }
        out += line + "\n";
        if (starts_with(bare, "*DefaultImageableArea:")) {
            out += imageable + "\n";
            ++placed;
        } else if (starts_with(bare, "*DefaultPaperDimension:")) {
            out += dimension + "\n";
            ++placed;
        }
    }
    // A missing anchor, or a repeated one, gives no PPD at all.
    if (placed != 4)
        return std::nullopt;
    return out;
}

}  // namespace bank_draft
