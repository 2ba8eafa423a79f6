#pragma once

#include <optional>
#include <string>

namespace bank_draft {

// A named paper to add to a PPD: keyword, the name users see, the sheet
// and its printable area, in points.
struct PpdPaper {
    std::string keyword;
    std::string text;
    double width = 0, length = 0;
    double left = 0, bottom = 0, right = 0, top = 0;  // margins
};

// The PPD with `paper` among its page sizes (PageSize, PageRegion,
// ImageableArea, PaperDimension), or none when the PPD lacks the page size
// groups to put it in, or already has a page size of that keyword.
std::optional<std::string> ppd_with_paper(const std::string& ppd, const PpdPaper& paper);

}  // namespace bank_draft
