#include "errors.h"
#include "settings.h"
#include "store/amount_format.h"
#include "store/number_words.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>

namespace bank_draft {
namespace {

struct Words {
    double amount;
    const char* lang;
    const char* text;
};

void expect_words(std::initializer_list<Words> cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(number_to_words(c.amount, c.lang), c.text) << c.amount << " " << c.lang;
}

TEST(NumberWords, DinarsAndMillimesInBothLanguages)
{
    expect_words({
        {12.5, "en", "Twelve dinars and five hundred millimes"},
        {12.5, "fr", "Douze dinars et cinq cents millimes"},
        {1.001, "en", "One dinars and one millimes"},
        {0.0015, "en", "Zero dinars and two millimes"},
        {1234.0, "en", "One thousand two hundred thirty-four dinars"},
        {21.021, "fr", "Vingt-et-un dinars et vingt-et-un millimes"},
        {80.0, "fr", "Quatre-vingts dinars"},
        {0.0, "fr", "Z\xC3\xA9ro dinars"},  // ICU's word keeps its accent, lower-cased
        {-5.25, "en", "Minus five dinars and minus two hundred fifty millimes"},
        {-5.25, "fr", "Moins cinq dinars et moins deux cent cinquante millimes"},
        {7.0, "de", "Seven dinars"},  // any other language spells in English
        {999999999999999.0, "en",
         "Nine hundred ninety-nine trillion nine hundred ninety-nine billion nine hundred ninety-nine million "
         "nine hundred ninety-nine thousand nine hundred ninety-nine dinars"},
    });
}

// The words say what the three-decimal figure says: rounded from the exact
// double, with a thousand millimes carried into the dinars.
TEST(NumberWords, MillimesAreTheFiguresWithTheCarry)
{
    expect_words({
        {2.9996, "en", "Three dinars"},  // figure 3.000
        {2.9996, "fr", "Trois dinars"},
        {0.0005, "en", "Zero dinars and one millimes"},  // the double lies above half a millime: 0.001
        {0.0055, "fr", "Z\xC3\xA9ro dinars et cinq millimes"},  // the double lies below: 0.005
        {999.9996, "en", "One thousand dinars"},
        {999999999999.9996, "fr", "Un billion dinars"},
        {-2.9996, "en", "Minus three dinars"},
    });
}

TEST(NumberWords, WordsOfAnAmountAreTheWordsOfItsFigure)
{
    // Every amount with four decimals from 0 to 20: its words equal those of
    // the value its figure shows, and the figure of that value is the same.
    int disagreements = 0;
    for (int i = 0; i <= 200000; ++i) {
        const double x = i / 10000.0;
        const double shown = *parse_amount(fmt_amount(x, 3, "en"), "en");
        EXPECT_EQ(fmt_amount(round_to_millimes(x), 3, "en"), fmt_amount(x, 3, "en")) << x;
        for (const char* lang : {"en", "fr"})
            if (number_to_words(x, lang) != number_to_words(shown, lang) && ++disagreements < 10)
                ADD_FAILURE() << x << " " << lang << ": " << number_to_words(x, lang) << " beside "
                              << fmt_amount(x, 3, "en");
    }
    EXPECT_EQ(disagreements, 0);
}

// French plural marks: "cent" multiplied and "quatre-vingt" take an s before
// a noun (millions, milliards), never before "mille" or another number.
TEST(NumberWords, FrenchPluralMarks)
{
    expect_words({
        {80e6, "fr", "Quatre-vingts millions dinars"},
        {200e6, "fr", "Deux cents millions dinars"},
        {300e9, "fr", "Trois cents milliards dinars"},
        {280e6, "fr", "Deux cent quatre-vingts millions dinars"},
        {200080e6, "fr", "Deux cents milliards quatre-vingts millions dinars"},
        {-200e6, "fr", "Moins deux cents millions dinars"},
        {80e15, "fr", "Quatre-vingts billiards dinars"},
        {200e3, "fr", "Deux cent mille dinars"},
        {80e3, "fr", "Quatre-vingt mille dinars"},
        {201.0, "fr", "Deux cent un dinars"},
        {81e6, "fr", "Quatre-vingt-un millions dinars"},
        {100e6, "fr", "Cent millions dinars"},
        {-100e6, "fr", "Moins cent millions dinars"},
        {1.1e9, "fr", "Un milliard cent millions dinars"},
        {180e6, "fr", "Cent quatre-vingts millions dinars"},
        {200.2, "fr", "Deux cents dinars et deux cents millimes"},
        {80e6, "en", "Eighty million dinars"},
    });
}

TEST(NumberWords, AmountsWithoutWordsFailWithAMessage)
{
    for (double amount : {1e18, -1e18, 1e300, std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_THROW(number_to_words(amount, "en"), Error) << amount;
        EXPECT_THROW(number_to_words(amount, "fr"), Error) << amount;
    }
    EXPECT_NO_THROW(number_to_words(999999999999999872.0, "en"));  // largest double below 10^18
}

}  // namespace
}  // namespace bank_draft
