/*
 * Drives the drafts list through the application's own window: keys, clicks and buttons go in, and
 * rows, selection, status text and message boxes are checked. The fixture writes four drafts
 * straight into the database at DB_PATH, loads them through app, and keeps the list widget in
 * tree. Loads finish later than the call that starts them, so a test has to call wait_for_list
 * before it reads the final rows or the status bar. Message boxes are recorded in fake->shown, and
 * yes_no_answers scripts the replies to questions. Tests that play another program write through
 * their own Connection, and the list shows those writes only after a reload.
 */
#include "app_paths.h"
#include "query_cancel.h"
#include "records/draft_list_query.h"
#include "records/widgets/drafts_tab.h"
#include "support/modal_closer.h"
#include "records/widgets/draft_list.h"
#include "records/widgets/draft_list_model.h"
#include "records_fixture.h"
#include "settings.h"
#include "store/database.h"
#include "translations.h"
#include "widgets/qt_text.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace bank_draft {
namespace {

using testing::RecordsWidgetTest;

// Drafts 1..4 (Acme, Bolt, Acme, Cora) under one drawer, then the list loaded.
class DraftListTest : public RecordsWidgetTest {
protected:
    // The base SetUp has to run first, as app and ui() are used below. The language is set before
    // the load because the tests compare headings, status texts and box titles with English
    // literals.
    void SetUp() override
    {
        RecordsWidgetTest::SetUp();
        apply_language("en");
        Connection conn(DB_PATH);
        conn.execute("INSERT INTO payees (id, payee_name) VALUES (1, 'Acme'), (2, 'Bolt'), (3, 'Cora')");
        conn.execute("INSERT INTO drawers (id, drawer_name, bank_name, currency) VALUES (1, 'Ben', 'BIAT', 'TND')");
        // Indexed by i - 1: drafts 1 and 3 share Acme, draft 2 has Bolt, draft 4 has Cora. The
        // shared payee gives the sort test a tie and the search test two matches.
        const std::int64_t payees[] = {1, 2, 1, 3};
        // Ids are given explicitly so that tests can name drafts by number. Amounts follow them:
        // draft 1 gets 1,000.5 and draft 4 gets 4,000.5, so sorting by amount is the same as
        // sorting by id.
        for (std::int64_t i = 1; i <= 4; ++i)
            conn.execute(
                "INSERT INTO drafts (id, serial, date, payee_id, drawer_id, amount, due_date, status) "
                "VALUES (?, ?, '01/01/2025', ?, 1, ?, '15/02/2025', 'Active')",
                {i, "S" + std::to_string(i), payees[i - 1], 1000.0 * static_cast<double>(i) + 0.5});
        app->load_drafts();
        ui().wait_for_list();
        tree = ui().drafts();
    }
    QString cell(int row, int col) const { return tree->model()->index(row, col).data().toString(); }
    // Ids in row order, from the top, so that one comparison checks both which drafts are listed
    // and how they are sorted.
    std::vector<std::int64_t> listed() const
    {
        std::vector<std::int64_t> out;
        for (int r = 0; r < tree->row_count(); ++r)
            out.push_back(tree->id_at(r));
        return out;
    }
    // In viewport coordinates, so mouse events at this point must be sent to tree->viewport(), not
    // to tree, whose origin also takes in the frame and the heading.
    QPoint row_centre(int row) const { return tree->visualRect(tree->model()->index(row, 1)).center(); }
    DraftList* tree = nullptr;
};

TEST_F(DraftListTest, ShowsThirteenColumnsNewestFirstStriped)
{
    ASSERT_EQ(listed(), (std::vector<std::int64_t>{4, 3, 2, 1}));
    const QAbstractItemModel* m = tree->model();
    ASSERT_EQ(m->columnCount(), 13);
    // These add up to 1330, the figure the column sharing test below builds on.
    const int widths[] = {40, 100, 90, 90, 180, 100, 65, 150, 150, 110, 90, 75, 90};
    const char* headings[] = {"ID",   "Serial No.", "Date",       "Due Date",     "Payee",  "Amount",    "Currency",
                              "Bank", "Drawer",     "Invoice No", "Invoice Date", "Status", "Good Print"};
    for (int c = 0; c < 13; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(tree->horizontalHeader()->sectionSize(c), widths[c]);
        EXPECT_EQ(m->headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(headings[c]));
        const auto align = m->index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        // The mask drops the vertical part of the alignment. Only the ID and the amount, columns 0
        // and 5, are set to the right.
        EXPECT_EQ(align & Qt::AlignHorizontal_Mask, (c == 0 || c == 5) ? Qt::AlignRight : Qt::AlignLeft);
    }
    EXPECT_EQ(tree->horizontalHeader()->minimumSectionSize(), 40);

    EXPECT_EQ(cell(0, 0), QStringLiteral("4"));
    EXPECT_EQ(cell(0, 4), QStringLiteral("Cora"));
    EXPECT_EQ(cell(0, 5), QStringLiteral("4,000.500"));
    // The stripe goes by row position, not by draft id: rows 0 and 2 are white, rows 1 and 3 grey.
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(m->index(r, 3).data(Qt::BackgroundRole).value<QColor>(),
                  r % 2 == 0 ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xF2, 0xF2, 0xF2));
    EXPECT_EQ(tree->rowHeight(0), 25);
    EXPECT_EQ(ui().status()->text(), QStringLiteral("Total drafts: 4"));

    // The last column marks a draft with a sheet confirmed good.
    EXPECT_EQ(cell(0, 12), QString());
    // The temporary connection closes at the end of the statement. Draft 4 is the newest and so in
    // row 0, which is why that row changes after the reload and row 1 does not.
    Connection(DB_PATH).execute("INSERT INTO print_history (draft_id, state) VALUES (4, 'good')");
    app->load_drafts();
    ui().wait_for_list();
    EXPECT_EQ(cell(0, 12), QStringLiteral("Yes"));
    EXPECT_EQ(cell(1, 12), QString());
}

TEST_F(DraftListTest, EveryKeystrokeFiltersAndClearsTheSelection)
{
    // Draft 3 is an Acme draft and still matches "ac", so it is the keystroke that clears the
    // selection, not the row's disappearance.
    tree->select_id(3);
    QTest::keyClicks(ui().search(), QStringLiteral("ac"));
    ui().wait_for_list();
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{3, 1}));
    EXPECT_FALSE(app->get_selected_id());
    EXPECT_EQ(ui().status()->text(), QStringLiteral("Showing 2 of 4 drafts"));

    tree->select_id(1);
    QTest::keyClick(ui().search(), Qt::Key_Backspace);
    ui().wait_for_list();
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{4, 3, 2, 1})) << "'a' is in every bank name";
    EXPECT_FALSE(app->get_selected_id());

    // The box still holds "a" after the backspace, so the search is now "azz".
    QTest::keyClicks(ui().search(), QStringLiteral("zz"));
    ui().wait_for_list();
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(ui().status()->text(), QStringLiteral("Showing 0 of 4 drafts"));
}

// A heading click sorts, a second reverses, a third goes back to the
// register's order; the sort outlives a reload and the selection stays on
// its draft while the rows move.
TEST_F(DraftListTest, HeadingClicksSortAndTheSortOutlivesAReload)
{
    QHeaderView* header = tree->horizontalHeader();
    // Clicks the middle of the heading, since a press close to a section's border is taken by
    // QHeaderView as the start of a resize. The wait is part of the helper because a sort reads
    // the list again.
    auto click_heading = [&](int column) {
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        ui().wait_for_list();
    };
    tree->select_id(2);
    click_heading(4);  // payee
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{3, 1, 2, 4})) << "equal payees keep the newest first";
    EXPECT_EQ(app->get_selected_id(), 2);
    click_heading(4);
    // Cora, Bolt, then Acme. The reversed order is not a mirror image of the one before: within
    // Acme, draft 3 still comes ahead of draft 1.
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{4, 2, 3, 1}));

    click_heading(5);  // amount, as a number: 1,000.5 < 2,000.5 < ...
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{1, 2, 3, 4}));
    // "a" matches all four drafts through the bank name BIAT, so the reload returns the same rows
    // and only their order could differ.
    QTest::keyClicks(ui().search(), QStringLiteral("a"));
    ui().wait_for_list();
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{1, 2, 3, 4})) << "a reload keeps the sort";
    app->load_drafts();
    ui().wait_for_list();
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{1, 2, 3, 4}));

    click_heading(5);
    click_heading(5);
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{4, 3, 2, 1})) << "the third click restores the register's order";
}

// A count slow to follow the first screen is said to be coming; the bar
// then counts what is shown, and a draft a reload keeps is selected once the
// rows are in.
TEST_F(DraftListTest, TheStatusBarSaysCountingUntilTheCountComes)
{
    // Shared by value with the query, which may still be running when this function's locals are
    // gone. It is atomic because the test sets it while the query polls it from another thread.
    auto open = std::make_shared<std::atomic<bool>>(false);
    ui().drafts_tab()->set_ids_query([open](const DraftListRequest&, QueryCancel& cancel,
                                            const std::function<void(const std::vector<std::int64_t>&)>& first) {
        // Hands over the first screen ahead of the full result, which begins with the same ids, 4
        // and 3, so that the rest can be added below.
        first({4, 3});
        // Cancellation ends the wait too, so a load that is given up does not keep its thread
        // polling for a flag that may never be set.
        while (!*open && !cancel.cancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return std::vector<std::int64_t>{4, 3, 2, 1};
    });
    // Draft 2 is chosen because it is missing from the first screen {4, 3}: its selection can come
    // back only with the full list.
    tree->select_id(2);
    ui().button("btn_refresh")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui().status()->text() == QStringLiteral("Counting drafts..."); }, 5000));
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{4, 3}));
    EXPECT_FALSE(app->get_selected_id()) << "the kept draft is not among the first screen's";

    *open = true;
    ui().wait_for_list();
    EXPECT_EQ(ui().status()->text(), QStringLiteral("Total drafts: 4"));
    EXPECT_EQ(app->get_selected_id(), 2);
}

// A refresh reads the list again, from another program's writes too, and
// the selection follows its draft to the row it moved to; a draft gone
// meanwhile leaves no selection.
TEST_F(DraftListTest, ARefreshKeepsTheSelectedDraftWhereverItsRowMoves)
{
    tree->select_id(2);
    // Rows count from 0 at the top, so in {4, 3, 2, 1} draft 2 is in row 2. The two newer drafts
    // inserted below push it to row 4.
    ASSERT_EQ(tree->row_of(2), 2);
    Connection conn(DB_PATH);
    conn.execute(
        "INSERT INTO drafts (id, serial, date, payee_id, drawer_id, amount, status) "
        "VALUES (5, 'S5', '01/01/2025', 2, 1, 1, 'Active'), (6, 'S6', '01/01/2025', 2, 1, 1, 'Active')");
    ui().button("btn_refresh")->click();
    ui().wait_for_list();
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(app->get_selected_id(), 2);
    EXPECT_EQ(tree->row_of(2), 4);
    EXPECT_EQ(ui().status()->text(), QStringLiteral("Total drafts: 6"));

    conn.execute("DELETE FROM drafts WHERE id = 2");
    ui().button("btn_refresh")->click();
    ui().wait_for_list();
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{6, 5, 4, 3, 1}));
    EXPECT_FALSE(app->get_selected_id());
}

// A cell the column cuts off shows its whole text as a tooltip; one that
// fits shows none.
TEST_F(DraftListTest, ACutOffCellShowsItsWholeTextAsATooltip)
{
    Connection conn(DB_PATH);
    conn.execute("UPDATE payees SET payee_name = 'Acme International Trading and Export Company' WHERE id = 1");
    app->load_drafts();
    ui().wait_for_list();
    // 1200 is less than the 1330 the columns add up to, so the payee column keeps its 180 pixels
    // and the long name is cut off.
    tree->resize(1200, 300);
    tree->show();
    // Sends the tooltip event directly rather than hovering, and returns the tip shown, or an
    // empty string for none. The loop polls every 20 ms, for 2 seconds at most, until the tip is
    // hidden or carries this cell's text. Without it, the tip left from the previous cell would be
    // read as the answer for this one.
    auto tip_over = [&](int row, int column) {
        const QPoint at = tree->visualRect(tree->model()->index(row, column)).center();
        QHelpEvent help(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &help);
        // A tip that goes leaves after a short delay.
        for (int waited = 0; QToolTip::isVisible() && QToolTip::text() != tree->model()->index(row, column).data() &&
                             waited < 2000;
             waited += 20)
            QTest::qWait(20);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    ASSERT_EQ(tree->id_at(1), 3);
    EXPECT_EQ(tip_over(1, 4), QStringLiteral("Acme International Trading and Export Company"));
    EXPECT_EQ(tip_over(0, 4), QString()) << "Cora fits";
    tree->horizontalHeader()->resizeSection(4, 1000);
    EXPECT_EQ(tip_over(1, 4), QString());
}

// Wider than its columns, the list shares the room out in proportion; once
// the user sizes a column, the widths are theirs.
TEST_F(DraftListTest, ColumnsShareOutTheRoomUntilTheUserSizesOne)
{
    QHeaderView* header = tree->horizontalHeader();
    auto widths = [&] {
        std::vector<int> out;
        for (int c = 0; c < 13; ++c)
            out.push_back(header->sectionSize(c));
        return out;
    };
    // Narrower than 1330, the list leaves the columns at their starting widths instead of
    // shrinking them.
    tree->resize(800, 300);
    EXPECT_EQ(widths(), (std::vector<int>{40, 100, 90, 90, 180, 100, 65, 150, 150, 110, 90, 75, 90}));
    // The list's width less its viewport's is what the frame and any scroll bar take up. Adding it
    // makes the viewport exactly 2660 wide, twice 1330, so each column doubles: 40 becomes 80 and
    // 180 becomes 360.
    tree->resize(2 * 1330 + tree->width() - tree->viewport()->width(), 300);
    EXPECT_EQ(widths(), (std::vector<int>{80, 200, 180, 180, 360, 200, 130, 300, 300, 220, 180, 150, 180}));

    // Resizing a section from code stands in for the user's drag. From here the list no longer
    // shares out its room: at 1000 wide, column 0 stays at 80 and does not return to 40.
    header->resizeSection(4, 100);
    tree->resize(1000, 300);
    EXPECT_EQ(header->sectionSize(4), 100);
    EXPECT_EQ(header->sectionSize(0), 80) << "the user's widths stay";
}

TEST_F(DraftListTest, DeleteAsksFirst)
{
    // Nothing is selected after the fixture's load, so the click gives a warning and asks no
    // question.
    ui().button("btn_delete")->click();
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "warning");
    EXPECT_EQ(fake->shown[0].title, QStringLiteral("No Selection"));
    EXPECT_EQ(fake->shown[0].text, QStringLiteral("Please select a draft to delete."));

    tree->select_id(2);
    // The replies are used in order: No for the first click on delete, Yes for the second.
    fake->yes_no_answers = {false, true};
    ui().button("btn_delete")->click();
    EXPECT_EQ(fake->shown.back().title, QStringLiteral("Confirm"));
    EXPECT_TRUE(fake->shown.back().text.startsWith(QStringLiteral("Delete draft "))) << "the draft named";
    EXPECT_EQ(listed().size(), 4u) << "No keeps the draft";
    EXPECT_EQ(app->get_selected_id(), 2);

    ui().button("btn_delete")->click();
    ui().wait_for_list();
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{4, 3, 1}));
    // Draft 2 was in row 2. Once it is gone, draft 1 moves up into that row and takes the
    // selection.
    EXPECT_EQ(app->get_selected_id(), 1) << "the next draft is selected";
    EXPECT_EQ(ui().status()->text(), QStringLiteral("Total drafts: 3"));
    Connection conn(DB_PATH);
    // Draft 2 was Bolt's only draft, so the payee is kept even when no draft refers to it.
    EXPECT_EQ(conn.query("SELECT id FROM payees WHERE id = 2").size(), 1u) << "the payee stays";
}

// Several drafts are selected from the keyboard or the mouse; the commands
// on one draft (edit, delete, preview) act on the current one, which the
// confirmation names.
TEST_F(DraftListTest, ShiftArrowsCtrlAAndCtrlClickSelectSeveralAndOneDraftCommandsTakeTheCurrent)
{
    tree->setFocus();
    tree->select_id(4);
    QTest::keyClick(tree, Qt::Key_Down, Qt::ShiftModifier);
    // Shift+Down extends the selection from row 0 to row 1 and makes row 1 the current one, which
    // is why the single id is 3 while the list of ids starts with 4.
    EXPECT_EQ(app->get_selected_ids(), (std::vector<std::int64_t>{4, 3}));
    EXPECT_EQ(app->get_selected_id(), 3) << "the current row";

    QTest::keyClick(tree, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(app->get_selected_ids(), (std::vector<std::int64_t>{4, 3, 2, 1}));
    EXPECT_EQ(app->get_selected_id(), 3);

    // Ctrl+click takes a row out; the current row is then not selected, and
    // the first selected one counts.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, row_centre(2));
    EXPECT_EQ(app->get_selected_ids(), (std::vector<std::int64_t>{4, 3, 1}));
    // Draft 2 is still the current row but no longer selected, so the single id falls back to the
    // topmost selected row.
    EXPECT_EQ(app->get_selected_id(), 4);

    fake->yes_no_answers = {false};
    ui().button("btn_delete")->click();
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_TRUE(fake->shown[0].text.contains(QStringLiteral("S4"))) << fake->shown[0].text.toStdString();
    EXPECT_EQ(listed().size(), 4u);
}

TEST_F(DraftListTest, DeletingADraftAlreadyGoneJustReloads)
{
    tree->select_id(2);
    Connection conn(DB_PATH);
    // Draft 4 goes as well, though it was not selected: its absence afterwards shows that the
    // whole list was read again, not just one row taken out.
    conn.execute("DELETE FROM drafts WHERE id IN (2, 4)");
    ui().button("btn_delete")->click();
    ui().wait_for_list();
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{3, 1}));
    EXPECT_EQ(fake->shown.size(), 1u) << "the question only";
}

TEST_F(DraftListTest, DoubleClickEditsTheSelection)
{
    // On a heading or on empty space, with nothing selected: the warning.
    QTest::mouseDClick(tree->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
    QCoreApplication::processEvents();
    // Near the bottom of the viewport, below the four rows, which take up 100 pixels at 25 each.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, QPoint(20, tree->viewport()->height() - 5));
    QCoreApplication::processEvents();
    ASSERT_EQ(fake->shown.size(), 2u);
    for (const auto& s : fake->shown) {
        EXPECT_EQ(s.title, QStringLiteral("No Selection"));
        EXPECT_EQ(s.text, QStringLiteral("Please select a draft to edit."));
    }

    // On a row: its first click selects it, then the edit dialog opens for it.
    testing::ModalCloser closer;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row_centre(1));
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, row_centre(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(app->get_selected_id(), 3);
    EXPECT_EQ(closer.title, QStringLiteral("Edit Bill of Exchange"));

    // On empty space with a row selected: that row is edited, still selected.
    closer.rearm();
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, QPoint(20, tree->viewport()->height() - 5));
    QCoreApplication::processEvents();
    EXPECT_EQ(app->get_selected_id(), 3);
    EXPECT_EQ(closer.title, QStringLiteral("Edit Bill of Exchange"));
}

TEST_F(DraftListTest, AFailedReloadKeepsTheListAndSaysWhy)
{
    Connection conn(DB_PATH);
    // With the table renamed, a query on drafts fails while the rows themselves are untouched.
    // This has to come before the key press, whose reload is the one meant to fail.
    conn.execute("ALTER TABLE drafts RENAME TO drafts_gone");
    QTest::keyClick(ui().search(), Qt::Key_A);
    ui().wait_for_list();

    ASSERT_EQ(fake->shown.size(), 1u) << fake->shown.back().text.toStdString();
    EXPECT_EQ(fake->shown[0].kind, "error");
    EXPECT_EQ(fake->shown[0].title, qs(t("err_title")));
    EXPECT_EQ(listed().size(), 4u);
    // The search box now holds "a", yet the bar still tells the count of the last load that
    // succeeded, matching the rows left in place.
    EXPECT_EQ(ui().status()->text(), QStringLiteral("Total drafts: 4"));
}

TEST_F(DraftListTest, AFailedDeletionKeepsTheDraftAndSaysWhy)
{
    Connection conn(DB_PATH);
    // The trigger refuses a deletion while reads still work, so the failure comes at the same step
    // each run without a second connection having to hold a lock.
    conn.execute("CREATE TRIGGER keep BEFORE DELETE ON drafts BEGIN SELECT RAISE(ABORT, 'database is locked'); END");
    tree->select_id(2);
    ui().button("btn_delete")->click();

    // The confirmation is the first box and the error the second.
    ASSERT_EQ(fake->shown.size(), 2u);
    EXPECT_EQ(fake->shown[1].kind, "error");
    EXPECT_EQ(fake->shown[1].title, qs(t("err_title")));
    EXPECT_EQ(listed().size(), 4u);
    EXPECT_EQ(app->get_selected_id(), 2);
}

}  // namespace
}  // namespace bank_draft
