/*
 * Checks how a typed print offset becomes a number in millimetres and how offsets are shown again.
 * parse_offset gives an empty optional for text outside the plain decimal form and for values
 * beyond 100 in size, while offset_text and the status line write two decimals with a point.
 */
#include "offsets.h"

#include <gtest/gtest.h>

namespace bank_draft {
namespace {


TEST(OffsetText, ReadsPlainDecimalNumbersOnly)
{
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    // Syntax alone is not enough: -1e3 is well formed, as 1e1 is, but its value of -1000 is out of
    // range.
    const Case cases[] = {
        {"1.5", 1.5},
        {" -2 ", -2.0},
        {"+.5", 0.5},
        {"3.", 3.0},
        {"1e1", 10.0},
        {"-2.5E-1", -0.25},
        {"\t7\n", 7.0},
        {"0", 0.0},
        {"1,5", std::nullopt},  // a decimal comma
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"abc", std::nullopt},
        {"1.5mm", std::nullopt},
        {"1 5", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {".", std::nullopt},
        {"1e", std::nullopt},
        {"e5", std::nullopt},
        {"0x10", std::nullopt},
        {"1_0", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e999", std::nullopt},
        // The bill moves by at most 100 mm either way, the limit included.
        {"100", 100.0},
        {"-100.0", -100.0},
        {"100.01", std::nullopt},
        {"-1e3", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_offset(c.text), c.expected) << '"' << c.text << '"';
}

TEST(OffsetText, ShowsTwoDecimals)
{
    EXPECT_EQ(offset_text(2), "2.00");
    // -0.125 is stored exactly, so this is a true tie and it goes to the even digit, -0.12 and not
    // -0.13.
    EXPECT_EQ(offset_text(-0.125), "-0.12");
    EXPECT_EQ(offset_status_text(1.5, -0.25), "Offset set to X=1.50mm Y=-0.25mm");
}

}  // namespace
}  // namespace bank_draft
