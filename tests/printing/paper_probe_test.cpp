/*
 * Checks the search for the smallest paper height a printer honours, first alone with a counting
 * predicate, then through paper_probe() on a fake printer. The search works in whole millimetres
 * from 80 to 500 and counts on the answer changing from no to yes only once. The probe measures
 * the default paper first, then judges each height by how far its printable height lies from that.
 */
#include "printing/paper_probe.h"

#include "support/fake_print_platform.h"

#include <gtest/gtest.h>

namespace bank_draft {
namespace {

using testing::FakePrinter;
using testing::FakePrintPlatform;
using testing::printable_mm;

// A printer that honours every height from `threshold` up (none: never).
struct Search {
    std::optional<int> result;
    int tests = 0;
};
Search search(std::optional<int> threshold)
{
    Search s;
    s.result = search_min_height([&](int h) {
        ++s.tests;
        return threshold && h >= *threshold;
    });
    return s;
}

TEST(PaperProbe, SearchFindsTheThresholdWithinElevenTests)
{
    struct Case {
        std::optional<int> threshold;
        std::optional<int> found;
        int tests;
    };
    // The last number is an upper limit. Both ends cost two tests, and the 420 heights from 81 to
    // 500 need at most nine halvings, which makes eleven.
    const Case cases[] = {
        {80, 80, 1},                        // honours 80: no further test
        {40, 80, 1},
        {500, 500, 11},                     // only 500
        {141, 141, 11},
        {std::nullopt, std::nullopt, 2},    // never
        {501, std::nullopt, 2},
    };
    for (const Case& c : cases) {
        const Search s = search(c.threshold);
        EXPECT_EQ(s.result, c.found) << c.threshold.value_or(-1);
        EXPECT_LE(s.tests, c.tests) << c.threshold.value_or(-1);
    }
    for (int threshold = 81; threshold <= 500; ++threshold) {
        const Search s = search(threshold);
        ASSERT_EQ(s.result, threshold);
        ASSERT_LE(s.tests, 11) << threshold;
    }
}

class PaperProbeOnPrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakePrinter p("P");
        p.default_sheet = printable_mm(200, 287);
        // The printer keeps heights from 141 mm up; below, its default.
        for (int h = 141; h <= 500; ++h)
            p.sheet_by_paper[{1750, h * 10}] = printable_mm(170, h - 10);
        fake.printers_table = {p};
    }
    FakePrintPlatform fake;
};

TEST_F(PaperProbeOnPrinter, MeasuresTheDefaultPaperAndFindsTheSmallestHonouredHeight)
{
    const auto probe = paper_probe("P");
    ASSERT_TRUE(probe);
    EXPECT_NEAR(probe->default_w, 200, 0.05);
    EXPECT_NEAR(probe->default_h, 287, 0.05);
    EXPECT_EQ(probe->min_h, 141);
    // One request for the default paper and at most eleven for heights.
    EXPECT_LE(fake.sheets_asked.size(), 12u);
    EXPECT_EQ(fake.sheets_asked[0].second, std::nullopt);
}

TEST_F(PaperProbeOnPrinter, OnlyAPrintableHeightMoreThan2MmFromTheDefaultIsHonoured)
{
    // Every height prints a little taller than the default paper (287 mm):
    // 1.9 mm below 300 mm, 2.2 mm from there.
    for (int h = 80; h <= 500; ++h)
        fake.printers_table[0].sheet_by_paper[{1750, h * 10}] = printable_mm(170, h < 300 ? 288.9 : 289.2);
    // The printable width, 170 mm against 200 mm, differs at every height, yet 300 is found: only
    // the height decides.
    EXPECT_EQ(paper_probe("P")->min_h, 300);
}

TEST_F(PaperProbeOnPrinter, ADefaultPaperThatCannotBeMeasuredGivesNoProbe)
{
    fake.printers_table[0].unreachable = testing::failure(5);
    EXPECT_FALSE(paper_probe("P"));
}

}  // namespace
}  // namespace bank_draft
