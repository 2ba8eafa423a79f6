// Deleting a payee or drawer from its register, on a file and on a server:
// one still used by a draft is refused in the same words on both.
#include "app_paths.h"
#include "records/party_store.h"
#include "records/widgets/party_manager.h"
#include "settings.h"
#include "store/database.h"
#include "support/fake_dialogs.h"
#include "support/register_stores.h"
#include "translations.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"

#include <QPushButton>
#include <QTableWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace bank_draft {
namespace {

// Runs on both stores with the interface in French, so the expected texts from t() are the French
// ones. Teardown puts back English and takes out the fake dialogs.
class PartyDelete : public testing::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        apply_language("fr");
        fake = testing::install_fake_dialogs();
    }
    void TearDown() override
    {
        set_dialogs(nullptr);
        apply_language("en");
        StoreTest::TearDown();
    }
    std::shared_ptr<testing::FakeDialogs> fake;
};
INSTANTIATE_TEST_SUITE_P(Stores, PartyDelete, testing::both_stores(), testing::store_name);

// Deletes through the register's own button, first a payee with two drafts and then one with none,
// and checks the store as well as the table after each.
TEST_P(PartyDelete, ARowInUseIsRefusedWithTheDraftsCountAndAnUnusedOneGoes)
{
    const std::int64_t used = insert_party(DB_PATH, PAYEES, {"Used", ""});
    const std::int64_t drawer = insert_party(DB_PATH, DRAWERS, {"D", "", "", "", "", "", "TND"});
    const std::int64_t unused = insert_party(DB_PATH, PAYEES, {"Unused", ""});
    {
        // The block closes this connection before the register opens and reads.
        Connection conn(DB_PATH);
        for (const char* serial : {"BD-1", "BD-2"})
            conn.execute("INSERT INTO drafts (serial, payee_id, drawer_id) VALUES (?, ?, ?)",
                         {std::string(serial), used, drawer});
    }
    auto* manager = new PayeeManager(nullptr);
    std::unique_ptr<PayeeManager> owned(manager);
    // The unique_ptr owns the window, so closing it must not delete it too.
    manager->setAttribute(Qt::WA_DeleteOnClose, false);
    manager->show();
    QPushButton* remove = manager->findChild<QPushButton*>("btn_delete");
    ASSERT_TRUE(remove);

    // Newest first: the unused payee, then the used one.
    ASSERT_EQ(manager->table()->rowCount(), 2);
    manager->table()->selectRow(1);
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_FALSE(fake->shown.empty());
    EXPECT_EQ(fake->shown.back().kind, "error");
    // The count comes from BD-1 and BD-2, the two drafts that name this payee.
    EXPECT_EQ(fake->shown.back().text, qs(t("payee_delete_refused", {{"n", std::int64_t{2}}})));
    EXPECT_TRUE(read_party(DB_PATH, PAYEES, used));
    EXPECT_EQ(manager->table()->rowCount(), 2);

    // Drops the earlier refusal, so the loop below sees messages of the second deletion alone.
    fake->shown.clear();
    // The refused row is still listed, so the unused payee remains at row 0.
    manager->table()->selectRow(0);
    QTest::mouseClick(remove, Qt::LeftButton);
    for (const auto& shown : fake->shown)
        EXPECT_NE(shown.kind, "error") << ss(shown.text);
    EXPECT_FALSE(read_party(DB_PATH, PAYEES, unused));
    EXPECT_EQ(manager->table()->rowCount(), 1);
}

}  // namespace
}  // namespace bank_draft
