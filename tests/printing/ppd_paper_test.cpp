/*
 * Compares the text that ppd_with_paper() makes from a small PPD with one paper, character by
 * character. The new paper's lines are inserted and the lines already there keep their wording and
 * order. No text comes back if the PPD has no page sizes or already holds the paper.
 */
#include "printing/cups/ppd_paper.h"

#include <gtest/gtest.h>

namespace bank_draft {
namespace {

// The two Default lines at the end stand together, ahead of the A4 lines, so the result shows that
// a new line follows its Default line directly and not the group's last paper.
const std::string PPD = "*PPD-Adobe: \"4.3\"\n"
                        "*OpenUI *PageSize: PickOne\n"
                        "*DefaultPageSize: A4\n"
                        "*PageSize A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
                        "*CloseUI: *PageSize\n"
                        "*OpenUI *PageRegion: PickOne\n"
                        "*PageRegion A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
                        "*CloseUI: *PageRegion\n"
                        "*DefaultImageableArea: A4\n"
                        "*DefaultPaperDimension: A4\n"
                        "*ImageableArea A4: \"8 17 583 827\"\n"
                        "*PaperDimension A4: \"595 842\"\n";

// The four last numbers are the margins left, bottom, right and top, in points. The imageable area
// is worked out from them: 496.063 - 11.3 = 484.763 and 325.984 - 14.2 = 311.784.
const PpdPaper BILL_PPD{"Bill", "Bill Of Exchange 175x115", 496.063, 325.984, 8.5, 17, 11.3, 14.2};

TEST(PpdPaper, ThePaperJoinsAllFourPageSizeGroups)
{
    // In the two OpenUI groups the new line goes after the papers already there, just before
    // CloseUI.
    const std::string expected = "*PPD-Adobe: \"4.3\"\n"
                                 "*OpenUI *PageSize: PickOne\n"
                                 "*DefaultPageSize: A4\n"
                                 "*PageSize A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
                                 "*PageSize Bill/Bill Of Exchange 175x115: "
                                 "\"<</PageSize[496.063 325.984]/ImagingBBox null>>setpagedevice\"\n"
                                 "*CloseUI: *PageSize\n"
                                 "*OpenUI *PageRegion: PickOne\n"
                                 "*PageRegion A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
                                 "*PageRegion Bill/Bill Of Exchange 175x115: "
                                 "\"<</PageSize[496.063 325.984]/ImagingBBox null>>setpagedevice\"\n"
                                 "*CloseUI: *PageRegion\n"
                                 "*DefaultImageableArea: A4\n"
                                 "*ImageableArea Bill/Bill Of Exchange 175x115: \"8.500 17.000 484.763 311.784\"\n"
                                 "*DefaultPaperDimension: A4\n"
                                 "*PaperDimension Bill/Bill Of Exchange 175x115: \"496.063 325.984\"\n"
                                 "*ImageableArea A4: \"8 17 583 827\"\n"
                                 "*PaperDimension A4: \"595 842\"\n";
    EXPECT_EQ(ppd_with_paper(PPD, BILL_PPD), expected);
}

TEST(PpdPaper, APpdWithoutPageSizesOrWithThePaperAlreadyIsLeftAlone)
{
    EXPECT_FALSE(ppd_with_paper("*PPD-Adobe: \"4.3\"\n", BILL_PPD));
    // Feeding the result back in shows that the function recognises its own entry, so a repeated
    // registration does not add the paper twice.
    const std::string once = *ppd_with_paper(PPD, BILL_PPD);
    EXPECT_FALSE(ppd_with_paper(once, BILL_PPD));
}

}  // namespace
}  // namespace bank_draft
