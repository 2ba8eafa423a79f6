/*
 * Checks how typed amounts become doubles and how doubles become text. parse_amount reads,
 * fmt_amount writes with a chosen number of decimals, amount_cell_text writes for a table cell,
 * and amount_edit_text writes a form that parse_amount must read back exactly. Apart from
 * amount_edit_text, these functions take the language as an argument, and one test sets the
 * interface language against it to prove that the argument decides.
 */
#include "settings.h"
#include "store/amount_format.h"
#include "support/scoped_language.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace bank_draft {
namespace {

// saved_ is filled when the fixture is built, before the test body, so TearDown restores the
// language even when a failed ASSERT leaves the body early.
class AmountFormatTest : public ::testing::Test {
protected:
    void TearDown() override { apply_language(saved_); }
    std::string saved_ = LANG;
};

struct Parsed {
    const char* lang;
    const char* text;
    double value;
};

TEST_F(AmountFormatTest, ParseReadsBothLanguagesSeparators)
{
    // In English commas are dropped wherever they stand, so 1.234,5 reads as 1.2345. In French a
    // comma is the decimal mark and dots beside it are dropped, so 1.234,5 is 1234.5 and 1,234.5
    // is 1.2345; without a comma, a single dot is the decimal mark. Literals such as "1\xC2\xA0"
    // "234,5" are split because a hex escape would otherwise swallow the digits after it.
    const Parsed cases[] = {
        {"en", "1,234.5", 1234.5},
        {"en", "  1 234.500  ", 1234.5},
        {"en", "1.234,5", 1.2345},
        {"en", "1.234", 1.234},
        {"en", "1,234", 1234},
        {"en", "-5", -5},
        {"en", "1_000", 1000},
        {"en", "1e3", 1000},
        {"en", ".5", 0.5},
        {"en", "5.", 5},
        {"en", "\t12.5\xC2\xA0", 12.5},                                // tab and no-break space at the ends
        {"en", "\xD9\xA1\xD9\xA2\xD9\xA3.\xD9\xA4", 123.4},             // Arabic-Indic digits
        {"en", "\xEF\xBC\x91\xEF\xBC\x90", 10},                         // full-width digits
        {"fr", "1 234,567", 1234.567},
        {"fr", "1\xC2\xA0" "234,5", 1234.5},       // no-break space
        {"fr", "1\xE2\x80\xAF" "234\xE2\x80\xAF" "567,5", 1234567.5},  // narrow no-break space
        {"en", "1\xC2\xA0" "234.5", 1234.5},
        {"fr", "1.234,5", 1234.5},
        {"fr", "1.234", 1.234},
        {"fr", "1.234,0", 1234},
        {"fr", "1,234.5", 1.2345},
        {"fr", "-0,5", -0.5},
        {"fr", "1e+16", 1e16},
        {"de", "1,5", 15},  // any language other than French reads like English
    };
    for (const auto& c : cases) {
        auto got = parse_amount(c.text, c.lang);
        // ASSERT rather than EXPECT, since the next line dereferences the optional.
        ASSERT_TRUE(got) << c.lang << " '" << c.text << "'";
        EXPECT_DOUBLE_EQ(*got, c.value) << c.lang << " '" << c.text << "'";
    }
}

TEST_F(AmountFormatTest, ParseRefusesWhatIsNotAFiniteNumber)
{
    // These mark the edges of what the test above accepts. A tab may stand at the ends but not
    // between digits, and an underscore must be single and between digits, so 1_000 reads while
    // 1__000 and _1 do not. 1e999 is well formed but overflows a double, and French 1.2.3 has no
    // comma that would make its dots grouping marks.
    const std::pair<const char*, const char*> cases[] = {
        {"en", ""},        {"en", " "},       {"en", "abc"},         {"en", "1.2.3"},
        {"en", "inf"},     {"en", "nan"},     {"en", "-Infinity"},   {"en", "1e999"},
        {"en", "1\t000"},  {"en", "1\xE2\x80\x83" "000"},            {"en", "1__000"},  // em space
        {"en", "_1"},      {"en", "12 dinars"}, {"en", "\xC2\xBD"},  // vulgar fraction one half
        {"en", "\xE2\x85\xA0"},                                        // roman numeral one
        {"fr", "1,2,3"},   {"fr", "1.2.3"},   {"en", "0x1A"},        {"en", "\xFF"},
    };
    for (const auto& [lang, text] : cases)
        EXPECT_FALSE(parse_amount(text, lang)) << lang << " '" << text << "'";
}

struct Shown {
    double value;
    int dec;
    const char* en;
    const char* fr;
};

TEST_F(AmountFormatTest, FmtRoundsTiesToEvenAndGroupsOnlyInEnglish)
{
    // 1234.5, 1235.5 and 12.25 are exact in binary, so they are true ties and go to the even
    // digit: 1,234, 1,236 and 12.2. 999.9996 carries into a new digit, so grouping has to follow
    // rounding to give 1,000.000.
    const Shown cases[] = {
        {1234567.891, 2, "1,234,567.89", "1234567,89"},
        {1234.5, 0, "1,234", "1234"},
        {1235.5, 0, "1,236", "1236"},
        {12.25, 1, "12.2", "12,2"},
        {2.675, 2, "2.67", "2,67"},  // the double lies below 2.675
        {-1234.5, 3, "-1,234.500", "-1234,500"},
        {0.0, 3, "0.000", "0,000"},
        {2.9996, 3, "3.000", "3,000"},
        {999.9996, 3, "1,000.000", "1000,000"},
        {100.0, 3, "100.000", "100,000"},
        {123456.0, 2, "123,456.00", "123456,00"},
        {1e21, 0, "1,000,000,000,000,000,000,000", "1000000000000000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fmt_amount(c.value, c.dec, "en"), c.en) << c.value;
        EXPECT_EQ(fmt_amount(c.value, c.dec, "fr"), c.fr) << c.value;
    }
    // A zero leaves the cell empty, although fmt_amount writes it as 0.000. Other amounts get
    // three decimals.
    EXPECT_EQ(amount_cell_text(0.0, "en"), "");
    EXPECT_EQ(amount_cell_text(-1234.5, "en"), "-1,234.500");
    EXPECT_EQ(amount_cell_text(-1234.5, "fr"), "-1234,500");
}

// The forms follow the language they are given, not the one the catalogue
// happens to answer in: a worker formats for the user it serves.
TEST_F(AmountFormatTest, TheLanguageGivenWinsOverTheCatalogues)
{
    // The interface language is set opposite to the argument each time, so a function that looked
    // at LANG instead would fail here.
    ScopedLanguage fr("fr");
    EXPECT_EQ(fmt_amount(1234.5, 3, "en"), "1,234.500");
    EXPECT_EQ(parse_amount("1,234.5", "en"), 1234.5);
    ScopedLanguage en("en");
    EXPECT_EQ(fmt_amount(1234.5, 3, "fr"), "1234,500");
    EXPECT_EQ(parse_amount("1.234,5", "fr"), 1234.5);
    // NaN is told in words instead of being written as a number.
    EXPECT_EQ(amount_cell_text(std::nan(""), "en"), "invalid amount");
}

TEST_F(AmountFormatTest, EditTextReadsBackToTheSameDoubleInBothLanguages)
{
    // The text carries as many digits as the double needs: 0.1 + 0.2 takes 17, while 1234.567
    // stays short. It has a dot and no grouping in either language, which French parsing accepts
    // because a lone dot is its decimal mark.
    const std::pair<double, const char*> cases[] = {
        {1500.0, "1500.0"}, {1234.567, "1234.567"}, {0.0, "0.0"},    {1e16, "1e+16"},
        {1e-5, "1e-05"},    {0.1 + 0.2, "0.30000000000000004"},      {-42.001, "-42.001"},
        {123456789.123, "123456789.123"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(amount_edit_text(value), text);
        for (const char* lang : {"en", "fr"}) {
            auto back = parse_amount(text, lang);
            ASSERT_TRUE(back) << lang << " " << text;
            // Exact equality on purpose: EXPECT_DOUBLE_EQ would let through a value a few units
            // off in the last place.
            EXPECT_EQ(*back, value) << lang << " " << text;
        }
    }
}

}  // namespace
}  // namespace bank_draft
