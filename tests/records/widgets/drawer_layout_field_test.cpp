/*
 * Checks that a layout file picked in a drawer's dialog is tested when chosen, stored with that
 * drawer and can be removed again. No user is involved: queued answers in `fake` stand for the
 * file picker, and its `shown` list records the messages. The saved result is read back both
 * through a separate database connection and through a second dialog opened on the same row.
 */
#include "app_paths.h"
#include "records/party_store.h"
#include "records/widgets/party_dialog.h"
#include "records/widgets/party_manager.h"
#include "records_fixture.h"
#include "store/database.h"
#include "store/drawer_layout.h"
#include "translations.h"
#include "widgets/qt_text.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace bank_draft {
namespace {

using testing::RecordsWidgetTest;

class DrawerLayoutFieldTest : public RecordsWidgetTest {
protected:
    DrawerDialog* open_new(DrawerManager* m)
    {
        m->new_row();
        return open_child<DrawerDialog>(m);
    }
    std::optional<std::string> stored(std::int64_t id)
    {
        Connection conn(DB_PATH);
        return drawer_layout(conn, id);
    }
};

TEST_F(DrawerLayoutFieldTest, AChosenLayoutIsKeptWithTheDrawerAndCanBeCleared)
{
    dir.write("bank_b.json", R"({"fields": {"date": {}}})");
    // An array that is never closed, so it cannot be parsed as JSON.
    dir.write("broken.json", "[1");
    auto* m = new DrawerManager(root.get());
    DrawerDialog* d = open_new(m);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->layout_entry()->text().isEmpty());

    // An unusable file is refused where it is chosen.
    fake->file_answers = {qs(dir.file("broken.json")), qs(dir.file("bank_b.json"))};
    d->choose_layout();
    ASSERT_EQ(fake->shown.back().kind, "warning");
    EXPECT_TRUE(fake->shown.back().text.startsWith(qs(t("layout_status_bad", {{"path", dir.file("broken.json")}}))));
    EXPECT_TRUE(d->layout_entry()->text().isEmpty());
    // The second queued answer, bank_b.json, is used here, so a refusal does not block another
    // try.
    d->choose_layout();
    EXPECT_EQ(d->layout_entry()->text(), qs(dir.file("bank_b.json")));

    d->entry("drawer_name")->setText("Sotumag");
    d->entry("account_number")->setText("12345678901234567890");
    d->save();
    const auto rows = list_parties(DB_PATH, DRAWERS);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(stored(rows[0].id), dir.file("bank_b.json"));

    // Shown again, and emptied to use the layout in use.
    auto* again = new DrawerDialog(root.get(), QStringLiteral("edit"), rows[0].id);
    EXPECT_EQ(again->layout_entry()->text(), qs(dir.file("bank_b.json")));
    again->layout_entry()->clear();
    again->save();
    // An emptied entry must read back as no layout at all, not as an empty path.
    EXPECT_EQ(stored(rows[0].id), std::nullopt);
    EXPECT_EQ(list_parties(DB_PATH, DRAWERS).size(), 1u);
    m->close();
}

}  // namespace
}  // namespace bank_draft
