/*
 * Checks the readable names given to layout keys in English and French. layout_field_name takes
 * the language from the application's current setting, so each check calls apply_language first
 * and each test ends by going back to English for the tests that follow.
 */
#include "render/field_names.h"

#include "render/form_layout.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace bank_draft {
namespace {

struct FieldNameCase {
    const char* lang;
    const char* key;
    const char* name;
};

TEST(LayoutFieldNameTest, KeysReadAsNamesInTheLanguage)
{
    const FieldNameCase cases[] = {
        {"en", "payee_name", "Payee name"},         {"fr", "payee_name", "Nom du beneficiaire"},
        {"en", "amount_words", "Amount in words"}, {"fr", "due_date", "Date d'echeance"},
        {"en", "amount_2", "Amount (2nd)"},        {"fr", "account_number_2", "Numero de compte (2e)"},
        // Keys that place nothing stay as the file writes them.
        {"en", "amount_2_2", "amount_2_2"},        {"fr", "vendor_note", "vendor_note"},
        {"en", "created_at", "created_at"},        {"en", "", ""},
    };
    for (const FieldNameCase& c : cases) {
        apply_language(c.lang);
        EXPECT_EQ(layout_field_name(c.key), c.name) << c.lang << " " << c.key;
    }
    apply_language("en");
}

TEST(LayoutFieldNameTest, EveryFieldALayoutPlacesHasItsOwnName)
{
    for (const char* lang : {"en", "fr"}) {
        apply_language(lang);
        std::set<std::string> names;
        for (const std::string& key : layout_field_keys()) {
            const std::string name = layout_field_name(key);
            // An underscore would mean that the raw key came back, as it does for keys that place
            // nothing.
            EXPECT_EQ(name.find('_'), std::string::npos) << lang << " " << key << ": " << name;
            // The set starts empty for each language, so a refused insert means two keys share a
            // name.
            EXPECT_TRUE(names.insert(name).second) << lang << " " << key << ": " << name << " twice";
        }
    }
    apply_language("en");
}

}  // namespace
}  // namespace bank_draft
