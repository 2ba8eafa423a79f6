/*
 * Checks how payees and drawers are stored and which values are accepted for them. Both kinds go
 * through the same functions, told apart by PAYEES or DRAWERS, and their values travel as a list
 * in which position gives the meaning. check_party cleans that list in place and returns a failure
 * or nothing; party_questions then takes the cleaned list and returns what to ask before saving.
 * The store tests run on each store from both_stores(), while the table of check cases needs no
 * database.
 */
#include "app_paths.h"
#include "records/party_store.h"
#include "errors.h"
#include "store/database.h"
#include "support/register_stores.h"
#include "translations.h"

#include <gtest/gtest.h>

namespace bank_draft {
namespace {

using Values = std::vector<std::string>;

// Builds the seven drawer values in their stored order, with the name at index 0, the account at 5
// and the currency at 6. The other four are fixed, so a test that needs a different one changes it
// by index afterwards.
Values drawer(std::string name, std::string account, std::string currency = "TND")
{
    return {std::move(name), "1 Rue Ibn Khaldoun", "Sfax", "BIAT", "Av. Bourguiba", std::move(account),
            std::move(currency)};
}

class PartyStore : public testing::StoreTest {};
INSTANTIATE_TEST_SUITE_P(Stores, PartyStore, testing::both_stores(), testing::store_name);

TEST_P(PartyStore, PartiesListNewestFirstWithEmptyTextForMissingValues)
{
    insert_party(DB_PATH, PAYEES, {"Ali", "Tunis"});
    {
        Connection conn(DB_PATH);
        // Names only one column, so the second value is missing in the store. The list must show
        // it as empty text, just like the empty text given for Chedly.
        conn.execute("INSERT INTO payees (payee_name) VALUES ('Bechir')");
    }
    std::int64_t newest = insert_party(DB_PATH, PAYEES, {"Chedly", ""});

    auto rows = list_parties(DB_PATH, PAYEES);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id, newest);
    EXPECT_EQ(rows[0].values, (Values{"Chedly", ""}));
    EXPECT_EQ(rows[1].values, (Values{"Bechir", ""}));
    EXPECT_EQ(rows[2].values, (Values{"Ali", "Tunis"}));
}

TEST_P(PartyStore, DrawerWritesAllSevenFieldsAndUpdatesInPlace)
{
    const std::string acc = "12345678901234567890";
    std::int64_t id = insert_party(DB_PATH, DRAWERS, drawer("Sotumag", acc, ""));
    EXPECT_EQ(read_party(DB_PATH, DRAWERS, id), drawer("Sotumag", acc, ""));  // an emptied currency stays empty

    // The result is the number of rows changed: 1 here, and 0 further down once the row is gone,
    // which is how a caller can tell that nothing was saved.
    EXPECT_EQ(update_party(DB_PATH, DRAWERS, id, drawer("Sotumag SA", acc, "EUR")), 1);
    EXPECT_EQ(read_party(DB_PATH, DRAWERS, id), drawer("Sotumag SA", acc, "EUR"));
    // Still one row, so the update did not add a second drawer.
    ASSERT_EQ(list_parties(DB_PATH, DRAWERS).size(), 1u);

    // A row deleted meanwhile: nothing to read, nothing updated.
    delete_party(DB_PATH, DRAWERS, id);
    EXPECT_EQ(read_party(DB_PATH, DRAWERS, id), std::nullopt);
    EXPECT_EQ(update_party(DB_PATH, DRAWERS, id, drawer("X", acc)), 0);
    EXPECT_TRUE(list_parties(DB_PATH, DRAWERS).empty());
}

// One row of the table below. A failure of nullopt means the values are accepted, otherwise it is
// the text check_party must return. The field what becomes part of the test name, so it must be
// unique and use only letters, digits and underscores.
struct PartyCase {
    const char* what;
    const PartyKind* kind;
    Values values;
    std::optional<std::string> failure;
};

// Not a StoreTest, because check_party takes no database path.
class PartyCheck : public ::testing::TestWithParam<PartyCase> {};

TEST_P(PartyCheck, ChecksRunInOrderOnTrimmedValues)
{
    // A copy, since check_party rewrites the list it is given and the parameter is const.
    Values v = GetParam().values;
    EXPECT_EQ(check_party(*GetParam().kind, v), GetParam().failure);
}

// Twenty digits, the longest account accepted. The cases derive their neighbours from it:
// substr(1) drops the first digit to leave 19, and appending "1" makes 21.
const std::string ACC20 = "12345678901234567890";

// The case drawer_name_before_account breaks two rules at once, a blank name and 21 digits, and
// expects only the name failure. That fixes the order of the checks.
INSTANTIATE_TEST_SUITE_P(
    Cases, PartyCheck,
    ::testing::Values(
        PartyCase{"payee_ok", &PAYEES, {"Ali", ""}, std::nullopt},
        PartyCase{"payee_blank_name", &PAYEES, {" \t ", "Tunis"}, "validation_payee_name"},
        PartyCase{"drawer_ok", &DRAWERS, drawer("D", ACC20), std::nullopt},
        // Not too long: saved after a question (party_questions), never refused.
        PartyCase{"account_19", &DRAWERS, drawer("D", ACC20.substr(1)), std::nullopt},
        PartyCase{"account_empty", &DRAWERS, drawer("D", ""), std::nullopt},
        PartyCase{"leading_blank_trimmed_to_19", &DRAWERS, drawer("D", " " + ACC20.substr(1)), std::nullopt},
        PartyCase{"account_21", &DRAWERS, drawer("D", ACC20 + "1"), "validation_account_long"},
        // Spaces and dashes do not count: 23 characters typed in groups are 20 digits.
        PartyCase{"grouped_with_spaces", &DRAWERS, drawer("D", "08 017 0012345678901 23"), std::nullopt},
        PartyCase{"grouped_with_dashes", &DRAWERS, drawer("D", "08-017-0012345678901-23"), std::nullopt},
        PartyCase{"grouped_21_digits", &DRAWERS, drawer("D", "08 017 00123456789012 23"), "validation_account_long"},
        PartyCase{"blanks_around_20", &DRAWERS, drawer("D", "  " + ACC20 + " "), std::nullopt},
        // Characters, not bytes: 20 accented letters are 40 bytes of UTF-8.
        PartyCase{"accented_20", &DRAWERS,
                  drawer("D",
                         [] {
                             std::string s;
                             // A loop, because the letter takes two bytes and the string
                             // constructor that repeats a character repeats a single char.
                             for (int i = 0; i < 20; ++i)
                                 s += "é";
                             return s;
                         }()),
                  std::nullopt},
        PartyCase{"accented_21", &DRAWERS,
                  drawer("D",
                         [] {
                             // One letter over the limit, 21 characters in 42 bytes. Together with
                             // the case above it shows that the limit lies between 20 and 21
                             // characters.
                             std::string s;
                             for (int i = 0; i < 21; ++i)
                                 s += "é";
                             return s;
                         }()),
                  "validation_account_long"},
        PartyCase{"drawer_name_before_account", &DRAWERS, drawer("  ", ACC20 + "1"), "validation_drawer_name"},
        PartyCase{"empty_currency_allowed", &DRAWERS, drawer("D", ACC20, ""), std::nullopt}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_P(PartyStore, CheckTrimsEveryValueAndKeepsAnEmptyCurrency)
{
    Values v = drawer("  Sotumag ", " " + ACC20 + "  ", "   ");
    // Set by index because drawer() has no parameter for it. The tab shows that trimming covers
    // more than spaces.
    v[1] = "\tRue 1 ";
    ASSERT_EQ(check_party(DRAWERS, v), std::nullopt);
    // The blank currency becomes empty and is not replaced by TND.
    EXPECT_EQ(v, (Values{"Sotumag", "Rue 1", "Sfax", "BIAT", "Av. Bourguiba", ACC20, ""}));

    // The account is kept without its grouping, whole: the bill spaces it itself.
    v = drawer("Sotumag", " 08 017 0012345678901-23 ");
    // Spaces and dashes are both removed, also when mixed in one account, and the 20 digits stay
    // in their order.
    ASSERT_EQ(check_party(DRAWERS, v), std::nullopt);
    EXPECT_EQ(v[5], "08017001234567890123");
}

TEST_P(PartyStore, QuestionsBeforeSavingASecondNameOrAnAccountThatIsNotTwentyDigits)
{
    const std::int64_t ali = insert_party(DB_PATH, PAYEES, {"Ali", ""});
    const std::int64_t sotumag = insert_party(DB_PATH, DRAWERS, drawer("Sotumag", "1234"));
    // Runs the check first, as party_questions expects cleaned values: " Ali " only matches the
    // stored "Ali" once trimmed. self is the id of the row being edited, or nullopt for a new one,
    // and started holds the values that row had when the edit began.
    auto questions = [](const PartyKind& kind, Values v, std::optional<std::int64_t> self,
                        std::optional<Values> started = std::nullopt) {
        EXPECT_EQ(check_party(kind, v), std::nullopt);
        return party_questions(DB_PATH, kind, v, self, started);
    };
    // Expected texts are built with t() and the same placeholders, so rewording a translation does
    // not break the comparisons.
    const std::string same_ali = t("payee_confirm_same_name", {{"name", "Ali"}});
    const std::string short_account = t("drawer_confirm_account", {{"account", "1234"}});

    EXPECT_EQ(questions(PAYEES, {"Ali", ""}, std::nullopt), Values{same_ali});
    EXPECT_EQ(questions(PAYEES, {" Ali ", ""}, std::nullopt), Values{same_ali});
    EXPECT_TRUE(questions(PAYEES, {"ali", ""}, std::nullopt).empty());                 // exactly the same name only
    EXPECT_TRUE(questions(PAYEES, {"Ali", "Tunis"}, ali, Values{"Ali", ""}).empty());  // the row itself
    const std::int64_t bechir = insert_party(DB_PATH, PAYEES, {"Bechir", ""});
    EXPECT_EQ(questions(PAYEES, {"Ali", ""}, bechir, Values{"Bechir", ""}), Values{same_ali});  // renamed onto Ali

    // Sotumag already has account 1234, yet only the length is asked about: a shared account
    // raises no question of its own.
    EXPECT_EQ(questions(DRAWERS, drawer("Other", "1234"), std::nullopt), Values{short_account});
    // Both questions apply, the name first. The account is quoted without its dash, as it would be
    // saved.
    EXPECT_EQ(questions(DRAWERS, drawer("Sotumag", "12-34"), std::nullopt),
              (Values{t("drawer_confirm_same_name", {{"name", "Sotumag"}}), short_account}));
    // Twenty characters, but the last is a letter, so the right length alone is not enough.
    EXPECT_EQ(questions(DRAWERS, drawer("Other", "1234567890123456789X"), std::nullopt),
              Values{t("drawer_confirm_account", {{"account", "1234567890123456789X"}})});
    EXPECT_TRUE(questions(DRAWERS, drawer("Other", "08 017 0012345678901 23"), std::nullopt).empty());
    // An edit that leaves the stored account alone, even typed in groups, asks nothing about it.
    EXPECT_TRUE(questions(DRAWERS, drawer("Sotumag", " 12 34"), sotumag, drawer("Sotumag", "1234")).empty());
    // The account changed from 1234 to 123, so it is asked about again. The name raises nothing,
    // because the only Sotumag is the row being edited.
    EXPECT_EQ(questions(DRAWERS, drawer("Sotumag", "123"), sotumag, drawer("Sotumag", "1234")),
              Values{t("drawer_confirm_account", {{"account", "123"}})});
}

TEST_P(PartyStore, DeletingAReferencedPartyIsRefusedAndKeepsIt)
{
    std::int64_t used = insert_party(DB_PATH, PAYEES, {"Used", ""});
    std::int64_t unused = insert_party(DB_PATH, PAYEES, {"Unused", ""});
    std::int64_t d = insert_party(DB_PATH, DRAWERS, drawer("D", ACC20));
    {
        Connection conn(DB_PATH);
        // One draft refers to both the payee and the drawer, so each of them must refuse deletion
        // on its own.
        conn.execute("INSERT INTO drafts (serial, payee_id, drawer_id) VALUES ('BD-1', ?, ?)", {used, d});
    }
    EXPECT_THROW(delete_party(DB_PATH, PAYEES, used), IntegrityError);
    EXPECT_THROW(delete_party(DB_PATH, DRAWERS, d), IntegrityError);
    EXPECT_EQ(drafts_referring_to(DB_PATH, PAYEES, used), 1);
    EXPECT_EQ(drafts_referring_to(DB_PATH, DRAWERS, d), 1);
    EXPECT_EQ(drafts_referring_to(DB_PATH, PAYEES, unused), 0);
    // The refused deletes must leave both rows readable.
    EXPECT_TRUE(read_party(DB_PATH, PAYEES, used));
    EXPECT_TRUE(read_party(DB_PATH, DRAWERS, d));

    // Nothing refers to this payee, so the delete goes through and only the used one remains in
    // the list.
    delete_party(DB_PATH, PAYEES, unused);
    EXPECT_FALSE(read_party(DB_PATH, PAYEES, unused));
    ASSERT_EQ(list_parties(DB_PATH, PAYEES).size(), 1u);
}

}  // namespace
}  // namespace bank_draft
