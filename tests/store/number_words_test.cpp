#include "errors.h"
#include "store/number_words.h"

#include <gtest/gtest.h>

#include <limits>

namespace bank_draft {
namespace {

struct Words {
    double amount;
    const char* lang;
    const char* text;
};

TEST(NumberWords, DinarsAndMillimesInBothLanguages)
{
    const Words cases[] = {
        {12.5, "en", "Twelve dinars and five hundred millimes"},
        {12.5, "fr", "Douze dinars et cinq cents millimes"},
        {1.001, "en", "One dinars and one millimes"},
        {2.9996, "en", "Two dinars and one thousand millimes"},  // rounded millimes are not carried
        {0.0005, "en", "Zero dinars"},                           // half a millime rounds to the even 0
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
    };
    for (const auto& c : cases)
        EXPECT_EQ(number_to_words(c.amount, c.lang), c.text) << c.amount << " " << c.lang;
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
