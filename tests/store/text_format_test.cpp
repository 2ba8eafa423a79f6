/*
 * Checks text helpers by giving them fixed inputs and comparing the result, with no state shared
 * between tests. Dates pass through two separate levels: normalize_date only tidies the text,
 * while read_calendar_date decides whether it is a real date and calendar_date_text writes that
 * date back. Characters beyond ASCII are spelled as UTF-8 bytes, since several rules depend on
 * characters rather than bytes.
 */
#include "store/text_format.h"

#include <gtest/gtest.h>

namespace bank_draft {
namespace {

// Nothing is validated or reordered: 2024-01-15 keeps its year first, and even "a - b" has its
// dash turned.
TEST(TextFormat, NormalizeDateTrimsAndTurnsDashesIntoSlashesOnly)
{
    // The literal is split after \xA0 because a hex escape takes in every hex digit that follows,
    // including the 1.
    const std::pair<const char*, const char*> cases[] = {
        {"15-01-2024", "15/01/2024"},   {"  15-01-2024 \t", "15/01/2024"}, {"2024-01-15", "2024/01/15"},
        {"1/2/24", "1/2/24"},           {"", ""},                          {"   ", ""},
        {"\xC2\xA0" "1-2\xE3\x80\x80", "1/2"},  // no-break and ideographic spaces at the ends
        {"a - b", "a / b"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(normalize_date(in), out) << in;
}

// The four-digit year may stand first or last, and with the year last the day comes first, so
// 1/2/2027 is 1 February. Both separators must match, and the day must exist: 29 February passes
// in 2028, a leap year, but not in 2027. Four digits alone do not make a year acceptable, as 0227
// shows.
TEST(TextFormat, CalendarDateTakesCommonFormsAndRefusesWhatIsNoDate)
{
    // Accepted forms come back as dd/mm/yyyy; nullptr marks a refusal.
    const std::pair<const char*, const char*> cases[] = {
        {"15/02/2027", "15/02/2027"},
        {"1/2/2027", "01/02/2027"},
        {"15.02.2027", "15/02/2027"},
        {"15-02-2027", "15/02/2027"},
        {"2027-02-15", "15/02/2027"},
        {"2027/2/5", "05/02/2027"},
        {" 15/02/2027\t", "15/02/2027"},
        {"29/02/2028", "29/02/2028"},
        {"31/12/2027", "31/12/2027"},
        {"31/02/2027", nullptr},
        {"29/02/2027", nullptr},
        {"32/01/2027", nullptr},
        {"00/01/2027", nullptr},
        {"15/13/2027", nullptr},
        {"15/00/2027", nullptr},
        {"abc", nullptr},
        {"15/02/27", nullptr},
        {"15/02/0227", nullptr},
        {"", nullptr},
        {"   ", nullptr},
        {"15/02-2027", nullptr},
        {"15/02/2027/1", nullptr},
        {"15 02 2027", nullptr},
        {"+1/02/2027", nullptr},
        {"15/02/2027x", nullptr},
        {"2027-02-15-", nullptr},
        {"123/02/2027", nullptr},
        {"\xD9\xA1/02/2027", nullptr},  // an Arabic-Indic digit is not taken as a day
    };
    for (const auto& [in, out] : cases) {
        const auto date = read_calendar_date(in);
        if (!out) {
            EXPECT_FALSE(date) << in;
            // The checks below use out as text, which a null pointer cannot be.
            continue;
        }
        // Stops the whole test on failure, because the next line dereferences date.
        ASSERT_TRUE(date) << in;
        EXPECT_EQ(calendar_date_text(*date), out) << in;
        // The program's own form reads back to the same date, and normalize_date leaves it alone.
        EXPECT_EQ(normalize_date(out), out);
        EXPECT_TRUE(read_calendar_date(out));
    }
}

TEST(TextFormat, FoldedCaseIgnoresCaseBeyondAscii)
{
    EXPECT_EQ(folded_case("INV-2024/A"), folded_case("inv-2024/a"));
    // The two letters differ only in their second byte, 89 against A9, which folding ASCII alone
    // would leave unequal.
    EXPECT_EQ(folded_case("FACT\xC3\x89"), folded_case("fact\xC3\xa9"));  // É and é
    // Guards against folding so much that different serials compare equal.
    EXPECT_NE(folded_case("F-1"), folded_case("F-2"));
    EXPECT_EQ(folded_case(""), "");
}

TEST(TextFormat, TrimmedKeepsInnerSpaceAndNonSpaceCharacters)
{
    EXPECT_EQ(trimmed(" \t a b \n"), "a b");
    EXPECT_EQ(trimmed("\xE2\x80\x8B" "x"), "\xE2\x80\x8B" "x");  // zero-width space is not white space
    // Only the space goes; the last byte of the two-byte letter must survive.
    EXPECT_EQ(trimmed("\xC3\xA9 "), "\xC3\xA9");
}

// Spaces are dropped first, then exactly twenty characters are split into groups of 2, 3, 13 and 2
// with gaps of 6, 13 and 15 spaces. That gives 20 + 34 = 54 characters.
TEST(TextFormat, FormatAccountSpacesTwentyCharactersIntoTheBillGroups)
{
    const std::string spaced = "12" + std::string(6, ' ') + "345" + std::string(13, ' ') + "6789012345678" +
                               std::string(15, ' ') + "90";
    EXPECT_EQ(spaced.size(), 54u);
    EXPECT_EQ(format_account("12345678901234567890"), spaced);
    // Differently spaced input gives the same result, so old spacing never adds to the new.
    EXPECT_EQ(format_account("12 345 67890123456789 0"), spaced);
    // Nineteen characters, and twenty-one on the next line, are not split into groups, though the
    // spaces typed in the longer one are still removed.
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
