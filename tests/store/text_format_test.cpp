#include "store/text_format.h"

#include <gtest/gtest.h>

namespace bank_draft {
namespace {

TEST(TextFormat, NormalizeDateTrimsAndTurnsDashesIntoSlashesOnly)
{
    const std::pair<const char*, const char*> cases[] = {
        {"15-01-2024", "15/01/2024"},   {"  15-01-2024 \t", "15/01/2024"}, {"2024-01-15", "2024/01/15"},
        {"1/2/24", "1/2/24"},           {"", ""},                          {"   ", ""},
        {"\xC2\xA0" "1-2\xE3\x80\x80", "1/2"},  // no-break and ideographic spaces at the ends
        {"a - b", "a / b"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(normalize_date(in), out) << in;
}

TEST(TextFormat, TrimmedKeepsInnerSpaceAndNonSpaceCharacters)
{
    EXPECT_EQ(trimmed(" \t a b \n"), "a b");
    EXPECT_EQ(trimmed("\xE2\x80\x8B" "x"), "\xE2\x80\x8B" "x");  // zero-width space is not white space
    EXPECT_EQ(trimmed("\xC3\xA9 "), "\xC3\xA9");
}

TEST(TextFormat, FormatAccountSpacesTwentyCharactersIntoTheBillGroups)
{
    const std::string spaced = "12" + std::string(6, ' ') + "345" + std::string(13, ' ') + "6789012345678" +
                               std::string(15, ' ') + "90";
    EXPECT_EQ(spaced.size(), 54u);
    EXPECT_EQ(format_account("12345678901234567890"), spaced);
    EXPECT_EQ(format_account("12 345 67890123456789 0"), spaced);
    EXPECT_EQ(format_account("1234567890123456789"), "1234567890123456789");
    EXPECT_EQ(format_account("12 3456789012345678901"), "123456789012345678901");
    EXPECT_EQ(format_account(""), "");
    // Twenty characters, some of them two bytes long: split by character.
    EXPECT_EQ(format_account("\xC3\xA9" "1234567890123456789"),
              "\xC3\xA9" "1" + std::string(6, ' ') + "234" + std::string(13, ' ') + "5678901234567" +
                  std::string(15, ' ') + "89");
}

}  // namespace
}  // namespace bank_draft
