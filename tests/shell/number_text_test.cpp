/*
 * Checks number text in both directions with tables of inputs and exact results: doubles written
 * out as text, and text read back into doubles. The two readers return an empty optional for text
 * they refuse, so zero and refusal stay apart. The output of round_trip_text and typed_number_text
 * is also read back and must give the same value.
 */
#include "number_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include <cmath>
#include <limits>

namespace bank_draft {
namespace {

TEST(RoundTripText, PositionalBetweenOneTenThousandthAnd1e16ElseExponent)
{
    // The form changes at both ends: 0.0001 is positional and 0.00001 becomes 1e-05, while
    // 9999999999999998.0, the last double below 1e16, is positional and 1e16 is not. The exponent
    // has at least two digits.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1500.0, "1500.0"},
        {1234.567, "1234.567"},
        {0.1, "0.1"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {1.5e-7, "1.5e-07"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e16, "1e+16"},
        {1.25e16, "1.25e+16"},
        {1e100, "1e+100"},
        {-2.5, "-2.5"},
        {123456789012.345, "123456789012.345"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::infinity(), "inf"},
    };
    // Infinity is written as inf but read_decimal refuses that word, so only finite values are
    // read back. Since -0.0 equals 0.0, only the text comparison checks the sign of zero.
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(round_trip_text(value), text);
        if (std::isfinite(value)) {
            auto back = read_decimal(text);
            ASSERT_TRUE(back) << text;
            EXPECT_EQ(*back, value) << text;
        }
    }
}

TEST(DecimalText, RoundsToThePlacesAndNeverShowsMinusZero)
{
    // The sign depends on the rounded result: -0.004 to two places is 0.00, while -0.005001 passes
    // the half and gives -0.01.
    const std::tuple<double, int, const char*> cases[] = {
        {1.005, 1, "1.0"}, {-0.99, 2, "-0.99"}, {-0.0, 2, "0.00"}, {-0.004, 2, "0.00"}, {-0.005001, 2, "-0.01"},
        {99.0099, 1, "99.0"}, {-40, 1, "-40.0"}, {1e20, 0, "100000000000000000000"},
    };
    for (const auto& [value, places, text] : cases)
        EXPECT_EQ(decimal_text(value, places), text) << value;
}

TEST(ReadDecimal, AcceptsTheDecimalGrammarOnly)
{
    // An underscore needs a digit on both sides. Too small a value gives zero, as 1e-400 does, but
    // too large a one is refused, as 1e400 is below; 0e999999 passes because zero stays zero under
    // any exponent.
    const std::pair<const char*, double> good[] = {
        {"5", 5},       {"-5", -5},        {"+5", 5},          {".5", 0.5},      {"5.", 5},
        {"1e3", 1000},  {"1E+3", 1000},    {"2.5e-1", 0.25},   {"1_000", 1000},  {"1_000.000_1", 1000.0001},
        {"1e1_0", 1e10}, {"0001.10", 1.1}, {"1e-400", 0.0},    {"-0", -0.0},
        {"0e999999", 0.0}, {"0.000e-999999", 0.0}, {"0.001e-320", 1e-323},
    };
    for (const auto& [text, value] : good) {
        auto got = read_decimal(text);
        ASSERT_TRUE(got) << text;
        EXPECT_EQ(*got, value) << text;
    }
    const char* bad[] = {"", " ", "abc", ".", "-", "e3", "1e", "1e+", "1.2.3", "1__0", "_1", "1_", "1_.5",
                         "1._5", "1e_5", "inf", "nan", "Infinity", "1e400", " 1", "1 ", "1\t0", "0x10", "1,5",
                         "--1", "+-1"};
    for (const char* text : bad)
        EXPECT_FALSE(read_decimal(text)) << '"' << text << '"';
}

// What a user types into a number field, in each language.
TEST(ReadTypedNumber, TakesTheLanguagesDecimalSeparator)
{
    struct Case {
        const char* text;
        const char* lang;
        std::optional<double> value;
    };
    // Blanks around the number are dropped, unlike in read_decimal, but underscores are refused.
    // French takes a comma or a point, though not both.
    const Case cases[] = {
        {"21,5", "fr", 21.5},
        {"21.5", "fr", 21.5},   // a point from the numeric keypad
        {" -0,25 ", "fr", -0.25},
        {",5", "fr", 0.5},
        {"3,", "fr", 3.0},
        {"1,5e1", "fr", 15.0},
        {"21,5", "en", std::nullopt},  // a grouping comma in English, never a decimal one
        {"21.5", "en", 21.5},
        {"\t+7\n", "en", 7.0},
        {"-2.5E-1", "en", -0.25},
        {"1,2,3", "fr", std::nullopt},
        {"1,2.3", "fr", std::nullopt},
        {"1 000,5", "fr", std::nullopt},
        {"1_000", "fr", std::nullopt},
        {"", "fr", std::nullopt},
        {" ", "en", std::nullopt},
        {",", "fr", std::nullopt},
        {"-", "en", std::nullopt},
        {"1e", "en", std::nullopt},
        {"12mm", "en", std::nullopt},
        {"inf", "en", std::nullopt},
        {"nan", "fr", std::nullopt},
        {"0x10", "en", std::nullopt},
        {"1e999", "en", std::nullopt},
        {"--1", "fr", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_typed_number(c.text, c.lang), c.value) << '"' << c.text << "\" " << c.lang;
}

TEST(TypedNumberText, WritesTheLanguagesDecimalSeparator)
{
    // The double nearest to 1.005 lies slightly below it, so two places give 1.00 and not 1.01.
    EXPECT_EQ(typed_number_text(-1.005, 2, "en"), "-1.00");
    EXPECT_EQ(typed_number_text(99.0125, 2, "fr"), "99,01");
    EXPECT_EQ(typed_number_text(-0.001, 1, "fr"), "0,0");
    // What is written reads back in the same language.
    for (const char* lang : {"en", "fr"})
        EXPECT_EQ(read_typed_number(typed_number_text(12.75, 2, lang), lang), 12.75) << lang;
}

}  // namespace
}  // namespace bank_draft
