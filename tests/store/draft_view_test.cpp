/*
 * Checks read_draft_view, which gathers a draft with its payee and drawer into one flat record,
 * including when either of them is absent. SetUp writes the rows through its own connection and
 * each test opens another on the same file. The tests address rows by id, relying on insertion
 * order in empty tables: BD-1, BD-2 and BD-3 are drafts 1, 2 and 3.
 */
#include "app_paths.h"
#include "errors.h"
#include "store/database.h"
#include "store/draft_view.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

namespace bank_draft {
namespace {

using testing::AppDirTest;

// One payee, one drawer, and three drafts: a full one, one whose drawer row
// is gone (written before references were enforced), and one of only a serial.
class DraftViewTest : public AppDirTest {
protected:
    void SetUp() override
    {
        AppDirTest::SetUp();
        Connection conn(DB_PATH);
        conn.execute("INSERT INTO payees (payee_name, address) VALUES ('Sana', 'Rue 1')");
        // The currency is empty text and not NULL, a difference the first test checks.
        conn.execute(
            "INSERT INTO drawers (drawer_name, address, location, bank_name, bank_address, account_number, currency) "
            "VALUES ('Amir', 'Av 2', 'Sfax', 'BNA', 'Av 3', '12345678901234567890', '')");
        conn.execute(
            "INSERT INTO drafts (serial, date, payee_id, drawer_id, amount, due_date, invoice_date, invoice_number, "
            "purpose, observation, status, created_at, updated_at) VALUES ('BD-1', '01/02/2024', 1, 1, 1234.5, "
            "'01/03/2024', '15/01/2024', 'F-9', 'goods', 'note', 'Annulée', '01/02/2024 10:00:00', "
            "'02/02/2024 11:00:00')");
        conn.execute("PRAGMA foreign_keys = OFF");
        conn.execute("INSERT INTO drafts (serial, payee_id, drawer_id, amount) VALUES ('BD-2', 1, 77, -3)");
        conn.execute("INSERT INTO drafts (serial) VALUES ('BD-3')");
    }
};

TEST_F(DraftViewTest, TheFullRecordHasItsTwentyOneFieldsInOrder)
{
    Connection conn(DB_PATH);
    auto v = read_draft_view(conn, 1);
    ASSERT_TRUE(v);
    // The order must match DraftView::KEYS, because the loop pairs the two by index and runs to
    // the size of KEYS. Values appear as stored: the amount is 1234.5 without grouping or padding,
    // and the status keeps its French word.
    const char* expected[] = {"1",          "BD-1",        "01/02/2024", "01/03/2024",
                              "Sana",       "Rue 1",       "1234.5",     "",
                              "BNA",        "Av 3",        "12345678901234567890",
                              "Amir",       "Av 2",        "Sfax",       "goods",
                              "Annulée",    "01/02/2024 10:00:00",       "02/02/2024 11:00:00",
                              "15/01/2024", "F-9",         "note"};
    for (std::size_t i = 0; i < DraftView::KEYS.size(); ++i)
        EXPECT_EQ(value_text(v->values[i]), expected[i]) << DraftView::KEYS[i];
    EXPECT_EQ(v->amount(), 1234.5);
    EXPECT_FALSE(is_null(v->get("currency")));  // empty text, not no value
    // An unknown id gives an empty optional, not an exception.
    EXPECT_FALSE(read_draft_view(conn, 99));
}

TEST_F(DraftViewTest, DraftsWithoutTheirDrawerOrPayeeStillRead)
{
    Connection conn(DB_PATH);
    const std::optional<DraftView> orphan_read = read_draft_view(conn, 2);
    const std::optional<DraftView> bare_read = read_draft_view(conn, 3);
    ASSERT_TRUE(orphan_read && bare_read);
    EXPECT_EQ(orphan_read->text("serial"), "BD-2");
    EXPECT_EQ(bare_read->text("serial"), "BD-3");

    const DraftView& orphan = *orphan_read;
    EXPECT_EQ(orphan.text("payee_name"), "Sana");
    EXPECT_EQ(orphan.amount(), -3.0);
    // With the drawer row gone, each field taken from it is null, while the payee and the draft's
    // own amount still read.
    for (const char* key : {"currency", "bank_name", "bank_address", "account_number", "drawer_name",
                            "drawer_address", "location"})
        EXPECT_TRUE(is_null(orphan.get(key))) << key;

    const DraftView& bare = *bare_read;
    EXPECT_TRUE(is_null(bare.get("payee_name")));
    // This draft was inserted without an amount or an observation; the accessors give 0.0 and
    // empty text, so callers need no null check for these.
    EXPECT_EQ(bare.amount(), 0.0);
    EXPECT_EQ(bare.text("observation"), "");
}

TEST_F(DraftViewTest, AReferencedPayeeCannotBeDeletedUntilItsDraftsAreGone)
{
    Connection conn(DB_PATH);
    // Drafts 1 and 2 both point at payee 1, so the delete is refused and the row stays.
    EXPECT_THROW(conn.execute("DELETE FROM payees WHERE id = ?", {std::int64_t{1}}), IntegrityError);
    EXPECT_EQ(conn.query("SELECT id FROM payees").size(), 1u);
    // Removes BD-1 and BD-2. BD-3 has no payee and so does not hold the row back; execute then
    // returns 1, the number of rows deleted.
    conn.execute("DELETE FROM drafts WHERE payee_id = ?", {std::int64_t{1}});
    EXPECT_EQ(conn.execute("DELETE FROM payees WHERE id = ?", {std::int64_t{1}}), 1);
}

}  // namespace
}  // namespace bank_draft
