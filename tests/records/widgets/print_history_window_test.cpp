// The print history window through the real main window: where it opens
// from, what it shows, the user's word on a printed sheet, and the export.
#include "records/widgets/print_history_window.h"
#include "app_paths.h"
#include "records/widgets/draft_dialog.h"
#include "records/widgets/draft_list.h"
#include "records_fixture.h"
#include "settings.h"
#include "store/database.h"
#include "store/sheet_history.h"
#include "support/fixed_clock.h"
#include "translations.h"
#include "widgets/qt_text.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>

namespace bank_draft {
namespace {

using testing::RecordsWidgetTest;

// Drafts 1 (S1) and 2 (S2); S1 has three sheets: printed, then failed, then
// printed again; S2 one printed sheet. A minute apart, newest last.
class PrintHistoryWindowTest : public RecordsWidgetTest {
protected:
    // The base fixture comes first, as it supplies the application directory, the answered dialogs
    // and the main window. The rows are then written straight into the database under the running
    // app.
    void SetUp() override
    {
        RecordsWidgetTest::SetUp();
        // The tests compare some English text literally, such as the title "Print History - S1",
        // so the language is fixed before any window opens.
        apply_language("en");
        // sheet() moves this clock on before it records, so the four sheets below are stamped
        // 09:01, 09:02, 09:03 and 09:04.
        clock = testing::install_fixed_clock(2025, 4, 1, 9, 0, 0);
        Connection conn(DB_PATH);
        conn.execute("INSERT INTO payees (id, payee_name) VALUES (1, 'Acme')");
        conn.execute("INSERT INTO drawers (id, drawer_name, bank_name, currency) VALUES (1, 'Ben', 'BIAT', 'TND')");
        for (std::int64_t i = 1; i <= 2; ++i)
            conn.execute(
                "INSERT INTO drafts (id, serial, date, payee_id, drawer_id, amount, due_date, status) "
                "VALUES (?, ?, '01/01/2025', 1, 1, 100, '15/02/2025', 'Active')",
                {i, "S" + std::to_string(i)});
        // The order of these calls sets the order in the window: newest first, draft 1 shows last
        // in row 0, failed in row 1 and first in row 2.
        first = sheet(1, "Office", SheetState::printed, "");
        failed = sheet(1, "Office", SheetState::failed, "out of paper");
        last = sheet(1, "Lab", SheetState::printed, "");
        other = sheet(2, "Office", SheetState::printed, "");
        // The list was filled before these rows existed. It is reloaded and waited for, so that a
        // test can select a draft at once.
        app->load_drafts();
        ui().wait_for_list();
    }
    void TearDown() override
    {
        // History windows are top-level, so they are looked for across the application. They are
        // closed and their deferred deletions run before the base destroys the app and the main
        // window.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<PrintHistoryWindow*>(w))
                w->close();
        flush_deletes();
        RecordsWidgetTest::TearDown();
        set_clock(nullptr);
    }
    // Records one sheet through both steps of the log, sent and then finished, and returns its
    // register id. The serial is built as in SetUp, so draft 2 gives "S2".
    std::int64_t sheet(std::int64_t draft, const std::string& printer, SheetState state, const std::string& reason)
    {
        clock->advance(std::chrono::minutes(1));
        RegisterSheetLog log(DB_PATH);
        SheetRecord s;
        s.draft_id = draft;
        s.serial = "S" + std::to_string(draft);
        s.printer = printer;
        s.paper_name = "Bill";
        s.paper_width_mm = 175;
        s.paper_height_mm = 115;
        const std::int64_t id = log.sheet_sent(s);
        // Only a failed sheet carries an error number; the export test looks for this 1281 in the
        // CSV.
        log.sheet_finished(id, state, state == SheetState::failed ? 1281 : 0, reason);
        return id;
    }
    // The open history window, once the posted command has run.
    static PrintHistoryWindow* shown()
    {
        QCoreApplication::processEvents();
        // A closed window can linger until its deferred deletion, so only a visible one counts.
        // Null means that none is open, which a test may also expect.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* h = qobject_cast<PrintHistoryWindow*>(w); h && h->isVisible())
                return h;
        return nullptr;
    }
    static void close_shown()
    {
        if (PrintHistoryWindow* w = shown())
            w->close();
        // processEvents() does not deliver deferred deletions when called outside an event loop,
        // so they are flushed here.
        flush_deletes();
    }
    // The row must exist and hold an item in that column, since item() gives null otherwise.
    static QString cell(PrintHistoryWindow* w, int row, int col) { return w->table()->item(row, col)->text(); }
    static QPushButton* button(PrintHistoryWindow* w, const char* name)
    {
        return w->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    std::shared_ptr<testing::FixedClock> clock;
    std::int64_t first = 0, failed = 0, last = 0, other = 0;
};

// The right-click menu, Ctrl+H on the list and the draft dialog's button all
// open the selected draft's sheets, newest first, with the time, printer,
// paper, state in the current language and a failure's reason.
TEST_F(PrintHistoryWindowTest, OpensFromTheListsMenuItsKeyAndTheDraftDialogNewestFirst)
{
    ASSERT_TRUE(ui().drafts()->select_id(1));
    QAction* entry = nullptr;
    for (QAction* a : ui().drafts()->actions())
        if (a->objectName() == "history_menu_draft")
            entry = a;
    ASSERT_TRUE(entry);
    // With this policy Qt builds the right-click menu from the widget's own actions, so finding
    // the entry among them is enough and no menu has to be popped up.
    EXPECT_EQ(ui().drafts()->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_TRUE(entry->text().endsWith("Ctrl+H")) << entry->text().toStdString();
    entry->trigger();
    PrintHistoryWindow* w = shown();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->draft_id(), 1);
    EXPECT_TRUE(w->windowTitle().startsWith("Print History - S1"));
    ASSERT_EQ(w->table()->rowCount(), 3);
    // Draft 1's third sheet: 09:00 plus three steps of a minute.
    EXPECT_EQ(cell(w, 0, 0), "01/04/2025 09:03:00");
    EXPECT_EQ(cell(w, 0, 1), "S1");
    EXPECT_EQ(cell(w, 0, 2), "Lab");
    EXPECT_EQ(cell(w, 0, 3), "Bill (175 x 115 mm)");
    EXPECT_EQ(cell(w, 0, 4), qs(t("history_state_printed")));
    EXPECT_EQ(cell(w, 1, 4), qs(t("history_state_failed")));
    EXPECT_EQ(cell(w, 1, 5), "out of paper");
    EXPECT_EQ(cell(w, 2, 0), "01/04/2025 09:01:00");
    EXPECT_FALSE(w->findChild<QLabel*>("history_empty")->isVisible());
    w->grab().save("/tmp/print_history_window.png");
    // The window is closed so that the next shown() can only find one opened by the key.
    close_shown();

    QTest::keyClick(ui().drafts(), Qt::Key_H, Qt::ControlModifier);
    w = shown();
    ASSERT_TRUE(w) << "Ctrl+H opens it";
    EXPECT_EQ(w->table()->rowCount(), 3);
    close_shown();

    // The draft dialog of a stored draft has a History button.
    bool opened = false;
    // Queued before edit_draft(), which holds this function while the dialog is modal. The lambda
    // runs inside the dialog's event loop, and closing the dialog at its end lets edit_draft()
    // return.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<DraftDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        auto* history = d->findChild<QPushButton*>("btn_history_draft");
        ASSERT_TRUE(history);
        history->click();
        if (PrintHistoryWindow* h = shown()) {
            // Carried out in a flag, because an ASSERT in the lambda leaves only the lambda. The
            // flag stays false if any step there fails.
            opened = h->draft_id() == 1 && h->table()->rowCount() == 3;
            h->close();
        }
        d->close();
    });
    app->edit_draft();
    EXPECT_TRUE(opened);

    // Without a selection it says what to do.
    ui().drafts()->clearSelection();
    app->show_print_history();
    EXPECT_FALSE(shown());
    // The fake keeps each message shown, so a count of one also proves that the earlier openings
    // raised none.
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].text, qs(t("history_select")));
}

// Only a printed sheet takes the user's word; a good one marks the list, a
// spoiled one does not.
TEST_F(PrintHistoryWindowTest, APrintedSheetIsMarkedGoodOrSpoiledAndTheListFollows)
{
    ASSERT_TRUE(ui().drafts()->select_id(1));
    app->show_print_history();
    PrintHistoryWindow* w = shown();
    ASSERT_TRUE(w);
    const int mark_column = 12;
    // The row is looked up afresh after each reload, and "gone" tells a draft missing from the
    // list apart from one with an empty mark.
    auto listed_mark = [&] {
        ui().wait_for_list();
        const auto row = ui().drafts()->row_of(1);
        return row ? ui().drafts()->model()->index(*row, mark_column).data().toString() : QString("gone");
    };

    w->table()->selectRow(1);  // the failed sheet
    EXPECT_FALSE(button(w, "btn_history_good")->isEnabled());
    EXPECT_FALSE(button(w, "btn_history_spoiled")->isEnabled());

    // Row 0 is the sheet printed at 09:03, whose id is in last.
    w->table()->selectRow(0);
    ASSERT_TRUE(button(w, "btn_history_spoiled")->isEnabled());
    button(w, "btn_history_spoiled")->click();
    EXPECT_EQ(cell(w, 0, 4), qs(t("history_state_spoiled")));
    EXPECT_EQ(listed_mark(), "");
    EXPECT_FALSE(button(w, "btn_history_spoiled")->isEnabled()) << "the selection stays on its sheet";

    // A mark can be changed: the spoiled sheet still accepts good. click() does nothing on a
    // disabled button, so the new state also shows that this one was enabled.
    button(w, "btn_history_good")->click();
    EXPECT_EQ(cell(w, 0, 4), qs(t("history_state_good")));
    EXPECT_EQ(listed_mark(), "Yes");
    // The register is read directly, to show that the mark was stored and not just displayed.
    EXPECT_EQ(last_good_sheet(DB_PATH, 1)->id, last);
    EXPECT_TRUE(fake->shown.empty());
}

// Every sheet of the register, a deleted draft's with the serial it had; the
// export writes the sheets shown to a CSV file beside the register.
TEST_F(PrintHistoryWindowTest, AllSheetsShowADeletedDraftsSerialAndExport)
{
    // Only the draft goes. Its sheet stays in the register with its own copy of the serial, which
    // is why row 0 can still show S2.
    Connection(DB_PATH).execute("DELETE FROM drafts WHERE id = 2");
    app->load_drafts();
    ui().wait_for_list();
    app->show_all_print_history();
    PrintHistoryWindow* w = shown();
    ASSERT_TRUE(w);
    // A window on all sheets has no draft id, unlike one opened for a single draft.
    EXPECT_FALSE(w->draft_id());
    EXPECT_EQ(w->windowTitle(), qs(t("history_all_title")));
    ASSERT_EQ(w->table()->rowCount(), 4);
    EXPECT_EQ(cell(w, 0, 1), "S2");
    EXPECT_EQ(cell(w, 1, 1), "S1");

    button(w, "btn_history_export")->click();
    const std::string path = dir.file("print_history_export.csv");
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "information");
    EXPECT_EQ(fake->shown[0].text.toStdString(), t("history_export_done", {{"n", std::int64_t{4}}, {"path", path}}));
    const std::string csv = dir.read("print_history_export.csv");
    // rfind with position 0 matches only at the start, so the header must open the file.
    EXPECT_EQ(csv.rfind("sheet_id,draft_id,serial,sent_at,printer,", 0), 0u) << csv;
    // The text starts at the comma after the sheet id, so that id is left open. The deleted
    // draft's number 2 is still written, and 175 mm appears as 175.0.
    EXPECT_NE(csv.find(",2,S2,01/04/2025 09:04:00,Office,Bill,175.0,115.0,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",failed,1281,out of paper\r\n"), std::string::npos) << csv;
}

TEST_F(PrintHistoryWindowTest, ADraftWithoutSheetsSaysSo)
{
    // Draft 2 loses its only sheet but stays in the list, so it can still be selected. The window
    // then opens empty, whereas a missing selection gives a message and no window.
    Connection(DB_PATH).execute("DELETE FROM print_history WHERE draft_id = 2");
    ASSERT_TRUE(ui().drafts()->select_id(2));
    app->show_print_history();
    PrintHistoryWindow* w = shown();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->table()->rowCount(), 0);
    EXPECT_TRUE(w->findChild<QLabel*>("history_empty")->isVisible());
    // With no rows there is no sheet to mark.
    EXPECT_FALSE(button(w, "btn_history_good")->isEnabled());
}

}  // namespace
}  // namespace bank_draft
