/*
 * Drives DueDatesTab through real widgets over a store seeded with overdue drafts and one draft
 * due this week. The fixture pins the clock and inserts the payee and drawer, fill() adds the
 * drafts, and open_tab() loads the tab and waits for its rows. The tests then read the table model
 * and the tab's own fold state side by side. Row positions matter throughout, because headings
 * take up rows just as drafts do and folding a group shifts what lies below it.
 */
#include "app_paths.h"
#include "records/widgets/due_dates_tab.h"
#include "records_fixture.h"
#include "settings.h"
#include "store/database.h"
#include "support/fixed_clock.h"
#include "translations.h"
#include "widgets/qt_text.h"

#include <QApplication>
#include <QTableView>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace bank_draft {
namespace {

using testing::RecordsWidgetTest;

// Today is 15/01/2024.
class DueDatesFoldTest : public RecordsWidgetTest {
protected:
    void SetUp() override
    {
        RecordsWidgetTest::SetUp();
        // Which drafts count as overdue depends on today's date, so the clock is pinned before a
        // tab is opened.
        testing::install_fixed_clock(2024, 1, 15, 9, 30, 5);
        Connection conn(DB_PATH);
        // fill() refers to this payee and the drawer below as id 1, so they must be the first rows
        // of their tables.
        conn.execute("INSERT INTO payees (payee_name) VALUES ('Ali')");
        conn.execute("INSERT INTO drawers (drawer_name, currency) VALUES ('Sotumag', 'TND')");
    }
    // `overdue` drafts due before today, and one due this week.
    void fill(int overdue)
    {
        Connection conn(DB_PATH);
        Transaction tx(conn);
        for (int i = 0; i < overdue; ++i)
            conn.execute(
                "INSERT INTO drafts (serial, payee_id, drawer_id, amount, due_date, status) "
                "VALUES (?, 1, 1, 10, '10/01/2024', 'Active')",
                {"BD-late-" + std::to_string(i)});
        conn.execute(
            "INSERT INTO drafts (serial, payee_id, drawer_id, amount, due_date, status) "
            "VALUES ('BD-week', 1, 1, 5, '18/01/2024', 'En cours')");
        // Reads the id of the latest insert, so BD-week has to be inserted after the overdue
        // drafts.
        week_id = conn.last_insert_id();
        tx.commit();
    }
    std::unique_ptr<DueDatesTab> open_tab()
    {
        auto tab = std::make_unique<DueDatesTab>();
        tab->resize(900, 500);
        tab->load();
        tab->show();
        wait_loaded(tab.get());
        return tab;
    }
    // The tab reads off the GUI thread: lets the event loop bring the rows in.
    static void wait_loaded(DueDatesTab* tab)
    {
        // A timeout is recorded as a failure but does not stop the test, so later row checks may
        // fail along with it.
        EXPECT_TRUE(QTest::qWaitFor([tab] { return !tab->loading(); }));
    }
    static QTableView* table(DueDatesTab* tab) { return tab->findChild<QTableView*>("due_dates_table"); }
    static int rows(DueDatesTab* tab) { return table(tab)->model()->rowCount(); }
    static QString cell(DueDatesTab* tab, int row, int col)
    {
        return table(tab)->model()->index(row, col).data().toString();
    }
    std::int64_t week_id = 0;
};

TEST_F(DueDatesFoldTest, OverdueStartsFoldedAboveFiftyBills)
{
    const struct {
        int overdue;
        bool folded;
        // With 50 overdue: 50 drafts, their heading, this week's heading and BD-week make 53 rows.
        // With 51 the overdue group shrinks to its heading, leaving 3.
        int rows;  // headings and drafts shown
    } cases[] = {{50, false, 50 + 1 + 2}, {51, true, 1 + 2}};
    for (const auto& c : cases) {
        {
            Connection conn(DB_PATH);
            // Both cases reuse serials from BD-late-0 upwards and expect exact row counts, so the
            // first case's drafts must go.
            conn.execute("DELETE FROM drafts");
        }
        fill(c.overdue);
        auto tab = open_tab();
        EXPECT_EQ(tab->group_folded(0), c.folded) << c.overdue;
        EXPECT_FALSE(tab->group_folded(1));
        EXPECT_EQ(rows(tab.get()), c.rows) << c.overdue;
        // The heading still tells the whole group.
        EXPECT_TRUE(cell(tab.get(), 0, 0).contains(QString::number(c.overdue))) << ss(cell(tab.get(), 0, 0));
        EXPECT_EQ(table(tab.get())->columnSpan(0, 0), table(tab.get())->model()->columnCount());
    }
}

TEST_F(DueDatesFoldTest, HeadingsFoldAndUnfoldByClickAndKeyboard)
{
    fill(3);  // rows: heading, 3 overdue, heading, BD-week
    auto tab = open_tab();
    QTableView* view = table(tab.get());
    ASSERT_EQ(rows(tab.get()), 6);
    ASSERT_TRUE(tab->select_id(week_id));

    // A click on the overdue heading folds it; the selected draft stays selected.
    auto click_heading = [&] {
        // The rectangle is computed at click time and in viewport coordinates, which is where the
        // view receives its mouse events.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
        QApplication::processEvents();
    };
    click_heading();
    EXPECT_TRUE(tab->group_folded(0));
    EXPECT_EQ(rows(tab.get()), 3);
    EXPECT_EQ(tab->selected_id(), week_id);
    // Row 1 held a draft before the fold and now holds this week's heading, so its span has to
    // follow it.
    EXPECT_EQ(view->columnSpan(1, 0), view->model()->columnCount()) << "headings span after a fold";
    click_heading();
    EXPECT_FALSE(tab->group_folded(0));
    EXPECT_EQ(rows(tab.get()), 6);
    EXPECT_EQ(tab->selected_id(), week_id);

    // Keyboard: Left on a draft folds its group and leaves the heading current;
    // Right unfolds; Space on the heading toggles.
    view->setFocus();
    // Row 2 is the second overdue draft, so Left has to find the heading at row 0 rather than just
    // step up one row.
    view->setCurrentIndex(view->model()->index(2, 0));
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_TRUE(tab->group_folded(0));
    EXPECT_EQ(view->currentIndex().row(), 0);
    // A heading stands for no draft, so the selection has no id.
    EXPECT_EQ(tab->selected_id(), std::nullopt);
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_FALSE(tab->group_folded(0));
    EXPECT_EQ(rows(tab.get()), 6);
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_TRUE(tab->group_folded(0));
    QTest::keyClick(view, Qt::Key_Down);  // the next heading: this week's group
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_TRUE(tab->group_folded(1));
    EXPECT_EQ(rows(tab.get()), 2);

    // A reload keeps what the user chose.
    tab->load();
    wait_loaded(tab.get());
    EXPECT_TRUE(tab->group_folded(0));
    EXPECT_TRUE(tab->group_folded(1));
    EXPECT_EQ(tab->select_id(week_id), false) << "a folded draft has no row";
    tab->grab().save("/tmp/velmora_due_dates_folded.png");
}

TEST_F(DueDatesFoldTest, StatusShowsInTheCurrentLanguage)
{
    // Without overdue drafts this week's group comes first: row 0 is its heading and row 1 is
    // BD-week.
    fill(0);
    for (const auto& [lang, shown] : {std::pair{"en", "Active"}, std::pair{"fr", "En cours"}}) {
        // The stored status stays 'En cours' in both rounds; what changes is the language set
        // before the tab is built.
        apply_language(lang);
        auto tab = open_tab();
        EXPECT_EQ(cell(tab.get(), 1, 6), shown) << lang;
    }
    // The language outlives the tab, so English is put back for whatever runs next.
    apply_language("en");
}

}  // namespace
}  // namespace bank_draft
