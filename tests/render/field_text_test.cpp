/*
 * Checks the text that a bill shows for a layout key, given a record and a language. The language
 * is passed as an argument, so no test here touches the application's setting. Amounts get their
 * own format and can be spelled out in words, one trailing "_2" repeats the value of the base key,
 * and a key without a value gives an empty text.
 */
#include "render/field_text.h"

#include "settings.h"
#include "store/draft_view.h"
#include "store/number_words.h"

#include <gtest/gtest.h>

namespace bank_draft {
namespace {

// Leaves out "observation" and stores the invoice number as the text "0", so that an absent value
// and a zero-like text can be told apart.
DraftView sample_record()
{
    DraftView r;
    r.set("id", std::int64_t{17});
    r.set("serial", std::string("BD-20240115093005"));
    r.set("date", std::string("15/01/2024"));
    r.set("amount", 1234.5);
    r.set("currency", std::string("TND"));
    r.set("account_number", std::string("12345678901234567890"));
    r.set("location", std::string("Sfax"));
    r.set("invoice_number", std::string("0"));
    return r;
}

struct TextCase {
    const char* lang;
    const char* key;
    std::string expected;
};

TEST(FieldTextTest, KeysYieldTheirBillTexts)
{
    // The 20 digits split into 2, 3, 13 and 2 with runs of spaces between them; the exact spacing
    // is part of the expected text.
    const std::string grouped = "12      345             6789012345678               90";
    const TextCase cases[] = {
        {"en", "amount", "#1,234.500#"},
        {"fr", "amount", "#1234,500#"},
        {"en", "amount_2", "#1,234.500#"},
        {"en", "amount_2_2", ""},  // only one "_2" is dropped
        {"en", "account_number", grouped},
        {"en", "account_number_2", grouped},
        {"en", "location_2", "Sfax"},
        {"en", "id", "17"},
        {"en", "invoice_number", "0"},  // a text "0" is a value
        {"en", "serial", "BD-20240115093005"},
        {"en", "observation", ""},  // absent
        {"en", "no_such_field", ""},
        {"en", "_2", ""},
    };
    DraftView r = sample_record();
    for (const auto& c : cases)
        EXPECT_EQ(draft_field_text(r, c.key, c.lang), c.expected) << c.lang << " " << c.key;
}

TEST(FieldTextTest, AmountFormsInBothLanguages)
{
    // Three decimals, with the sign inside the hashes. English groups thousands with commas, while
    // French has a decimal comma and no grouping.
    const std::tuple<double, const char*, const char*> cases[] = {
        {999.5, "#999.500#", "#999,500#"},
        {1234567.891, "#1,234,567.891#", "#1234567,891#"},
        {-5.25, "#-5.250#", "#-5,250#"},
        {0.0004, "#0.000#", "#0,000#"},  // not zero, though it shows as 0.000
    };
    for (const auto& [amount, en, fr] : cases) {
        DraftView r;
        r.set("amount", amount);
        EXPECT_EQ(draft_field_text(r, "amount", "en"), en);
        EXPECT_EQ(draft_field_text(r, "amount", "fr"), fr);
    }
}

TEST(FieldTextTest, ZeroAbsentOrNullAmountPlacesNothing)
{
    DraftView zero;
    zero.set("amount", 0.0);
    // The record keeps integers and reals as different types, so a zero of each is tried.
    DraftView integer_zero;
    integer_zero.set("amount", std::int64_t{0});
    DraftView absent;
    for (const DraftView* r : {&zero, &integer_zero, &absent}) {
        EXPECT_EQ(draft_field_text(*r, "amount", "en"), "");
        EXPECT_EQ(draft_field_text(*r, "amount_2", "en"), "");
        EXPECT_EQ(draft_field_text(*r, "amount_words", "en"), "");
    }
    DraftView zero_id;
    // A numeric zero counts as no value for the id too, unlike the text "0" of an invoice number.
    zero_id.set("id", std::int64_t{0});
    EXPECT_EQ(draft_field_text(zero_id, "id", "en"), "");
}

TEST(FieldTextTest, AmountWordsFollowTheLanguage)
{
    DraftView r = sample_record();
    for (const char* lang : {"en", "fr"}) {
        // The expected words come from number_to_words itself, so this checks which amount and
        // language are used, not the wording.
        EXPECT_EQ(draft_field_text(r, "amount_words", lang), number_to_words(1234.5, lang));
        EXPECT_EQ(draft_field_text(r, "amount_words_2", lang), number_to_words(1234.5, lang));
    }
    // The comparisons above would also hold if both sides were empty.
    EXPECT_FALSE(draft_field_text(r, "amount_words", "en").empty());
}

}  // namespace
}  // namespace bank_draft
