/*
 * Checks a draft's one-line caption twice: first as text built from given parts and a language,
 * then as read from a register by draft id, with the payee's name and the drawer's currency taken
 * from the rows the draft points to.
 */
#include "app_paths.h"
#include "records/draft_caption.h"
#include "settings.h"
#include "store/database.h"
#include "support/register_stores.h"

#include <gtest/gtest.h>

namespace bank_draft {
namespace {


TEST(DraftCaption, NamesSerialPayeeAndAmountInTheLanguage)
{
    struct Case {
        const char* lang;
        const char* serial;
        const char* payee;
        double amount;
        const char* currency;
        const char* expected;
    };
    const Case cases[] = {
        {"en", "BD-1", "Alpha", 1234.5, "TND", "BD-1, Alpha, 1,234.500 TND"},
        {"fr", "BD-1", "Alpha", 1234.5, "TND", "BD-1, Alpha, 1234,500 TND"},
        // A payee or drawer gone leaves its part out, never an empty ", ,".
        {"en", "BD-2", "", 7, "", "BD-2, 7.000"},
        {"en", "", "Beta", 0.25, "EUR", "Beta, 0.250 EUR"},
    };
    // The loop sets no trace, so the expected text is printed to tell which case failed.
    for (const Case& c : cases)
        EXPECT_EQ(draft_caption_text(c.serial, c.payee, c.amount, c.currency, c.lang), c.expected) << c.expected;
}

class DraftCaptionStore : public testing::StoreTest {};
INSTANTIATE_TEST_SUITE_P(Stores, DraftCaptionStore, testing::both_stores(), testing::store_name);

TEST_P(DraftCaptionStore, CaptionOfAStoredDraftAndOfOneThatIsGone)
{
    // draft_caption is passed no language, so the 2,500.000 expected below rests on this call.
    apply_language("en");
    Connection conn(DB_PATH);
    conn.execute("INSERT INTO payees (payee_name) VALUES ('Alpha')");
    // Read before the drawer's insert, which would replace it.
    const std::int64_t payee = conn.last_insert_id();
    conn.execute("INSERT INTO drawers (drawer_name, currency) VALUES ('Drawer', 'TND')");
    const std::int64_t drawer = conn.last_insert_id();
    conn.execute("INSERT INTO drafts (serial, payee_id, drawer_id, amount) VALUES ('BD-9', ?, ?, 2500)",
                 {payee, drawer});
    const std::int64_t id = conn.last_insert_id();

    EXPECT_EQ(draft_caption(DB_PATH, id), "BD-9, Alpha, 2,500.000 TND");
    // No draft was inserted after id, so id + 1 finds none and gives no value, not an empty
    // caption.
    EXPECT_EQ(draft_caption(DB_PATH, id + 1), std::nullopt);
}

}  // namespace
}  // namespace bank_draft
