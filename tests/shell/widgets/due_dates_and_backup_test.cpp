/*
 * Drives the main window through the due-dates tab and through backup and restore from the File
 * menu, with dialogs answered by a fake and the clock held still. Rows are written straight into
 * the register file, behind the window's back, so a test either adds them before start() or makes
 * the window reload. Reports and the drafts list load in the background, which is why an action is
 * followed by a wait before its result is read. Stored values are checked through a separate
 * connection, shown ones through the models.
 */
#include "app_paths.h"
#include "main_window_fixture.h"
#include "support/report_loads.h"
#include "records/widgets/due_dates_tab.h"
#include "support/fixed_clock.h"
#include "support/modal_closer.h"
#include "support/register_files.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest/QTest>

#include <filesystem>
#include <functional>

namespace bank_draft::testing {
namespace {

// Today is 15/01/2024 for every test here.
class DueDatesWindowTest : public MainWindowTest {
protected:
    // The base comes first, since the steps after it rely on DB_PATH. The payee and the drawer go
    // in as the first row of their tables because add() refers to both by id 1. The clock's time
    // down to the second appears again in the name of the copy a restore makes.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        install_fixed_clock(2024, 1, 15, 9, 30, 5);
        init_db(DB_PATH);
        Connection conn(DB_PATH);
        conn.execute("INSERT INTO payees (payee_name) VALUES ('Ali')");
        conn.execute("INSERT INTO drawers (drawer_name, currency) VALUES ('Sotumag', 'TND')");
    }
    // Several tests switch to French and all of them run on the fixed clock, so both are put back
    // here for whichever test runs next in the same process.
    void TearDown() override
    {
        MainWindowTest::TearDown();
        set_clock(nullptr);
        apply_language("en");
    }
    // Stores a draft without telling the window. The due date is bound as text and not checked,
    // which lets a test store an unreadable one such as "someday".
    static std::int64_t add(const std::string& serial, const std::string& due, double amount,
                            const std::string& status = "Active")
    {
        Connection conn(DB_PATH);
        conn.execute(
            "INSERT INTO drafts (serial, date, payee_id, drawer_id, amount, due_date, status) "
            "VALUES (?, '01/01/2024', 1, 1, ?, ?, ?)",
            {serial, amount, due, status});
        // Must be asked on the connection that did the insert; the last id is kept per connection.
        return conn.last_insert_id();
    }
    // Opens its own connection, so it sees what was really committed and not what a view happens
    // to show. An unknown id throws at the first at(0).
    static std::string status_of(std::int64_t id)
    {
        Connection conn(DB_PATH);
        return value_text(conn.query("SELECT status FROM drafts WHERE id = ?", {id}).at(0).at(0));
    }
    DueDatesTab* tab() const { return ui().get<DueDatesTab>("due_dates_tab"); }
    QTableView* table() const { return ui().get<QTableView>("due_dates_table"); }
    // The first column of every row, as shown.
    QStringList first_column() const
    {
        // Group headings are rows of the same model as the drafts, so a group with one draft adds
        // two entries: the heading's text and then the due date.
        QStringList out;
        for (int r = 0; r < table()->model()->rowCount(); ++r)
            out << table()->model()->index(r, 0).data().toString();
        return out;
    }
};

// With today at 15/01, the draft due on 10/01 is overdue and the one due on 20/01 falls in this
// week. The paid draft is past its date but listed nowhere, and "someday" lands in the group for
// unreadable dates at the end. Headings take rows 0, 2 and 4, the drafts rows 1, 3 and 5.
TEST_F(DueDatesWindowTest, TheSixthTabGroupsWhatIsDueWithOverdueInRed)
{
    add("BD-late", "10/01/2024", 1000);
    add("BD-week", "20/01/2024", 250.5);
    add("BD-paid", "12/01/2024", 99, "Paid");
    add("BD-bad", "someday", 5);
    apply_language("fr");
    start();
    window->resize(1000, 600);
    ui().notebook()->setCurrentIndex(5);
    ASSERT_TRUE(testing::wait_for_reports(window.get()));
    EXPECT_EQ(ui().notebook()->tabText(5), qs(t("tab_due_dates")));
    EXPECT_EQ(first_column(), (QStringList{"En retard : 1 traite(s), total 1000,000", "10/01/2024",
                                           "A payer cette semaine : 1 traite(s), total 250,500", "20/01/2024",
                                           "Date d'echeance illisible : 1 traite(s), total 5,000", "someday"}));
    // Checks for a clearly red colour instead of one exact shade, so the tone can be adjusted
    // without touching the test.
    const QColor red = table()->model()->index(1, 2).data(Qt::ForegroundRole).value<QColor>();
    EXPECT_GT(red.red(), 150);
    EXPECT_LT(red.green(), 50);
    // The draft due this week sets no colour of its own, so the view's normal text colour applies.
    EXPECT_FALSE(table()->model()->index(3, 2).data(Qt::ForegroundRole).isValid());
    // Days left, negative once the date has passed: 10/01 seen from 15/01 is -5.
    EXPECT_EQ(table()->model()->index(1, 1).data().toString(), "-5");
    window->grab().save("/tmp/velmora_due_dates.png");
}

// A shown tab is loaded once per refresh, and still sees what changed.
TEST_F(DueDatesWindowTest, RefreshAndLanguageSwitchLoadTheShownTabOnce)
{
    add("BD-late", "10/01/2024", 1000);
    start();
    ui().notebook()->setCurrentIndex(5);
    ASSERT_TRUE(testing::wait_for_reports(window.get()));
    // Attached after the first load has finished, so that load is not counted. A load ends in a
    // model reset, which makes the number of resets the number of loads.
    QSignalSpy resets(table()->model(), &QAbstractItemModel::modelReset);
    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"refresh", [&] { ui().button("btn_refresh")->click(); }},
        {"language", [&] { app->change_language(QStringLiteral("fr")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        add(std::string("BD-") + c.name, "11/01/2024", 1);
        // Each case counts from zero; the resets of the case before must not add to its own.
        resets.clear();
        c.act();
        // The count is meaningful after the load has ended; read straight after the action it
        // could still be 0.
        ASSERT_TRUE(testing::wait_for_reports(window.get()));
        EXPECT_EQ(resets.count(), 1);
        EXPECT_TRUE(first_column().contains(QStringLiteral("11/01/2024")));
    }
}

// Goes through the button's three outcomes in order: nothing selected, the question answered no,
// the question answered yes. The stored status is read after the no as well, to show that asking
// alone changes nothing.
TEST_F(DueDatesWindowTest, MarkAsPaidAsksStoresTheLanguagesTextAndRefreshesEveryView)
{
    const std::int64_t late = add("BD-late", "10/01/2024", 1000);
    add("BD-week", "20/01/2024", 250);
    apply_language("fr");
    start();
    ui().notebook()->setCurrentIndex(5);
    ASSERT_TRUE(testing::wait_for_reports(window.get()));

    // No draft chosen: a warning, nothing stored.
    ui().button("btn_mark_paid")->click();
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].text, qs(t("warn_select_mark_paid")));

    ASSERT_TRUE(tab()->select_id(late));
    // Queues a single no, which the next question uses up; the later click finds the queue empty
    // and is answered yes.
    fake->yes_no_answers = {false};
    ui().button("btn_mark_paid")->click();
    ASSERT_EQ(fake->shown.size(), 2u);
    EXPECT_EQ(fake->shown[1].kind, "question");
    EXPECT_TRUE(fake->shown[1].text.contains("BD-late"));
    EXPECT_EQ(status_of(late), "Active");

    ui().button("btn_mark_paid")->click();  // answered yes
    // The drafts list and the reports load separately, so each needs its own wait before the
    // checks below.
    ui().wait_for_list();
    ASSERT_TRUE(testing::wait_for_reports(window.get()));
    EXPECT_EQ(status_of(late), "Pay\u00e9e");
    EXPECT_FALSE(first_column().contains("10/01/2024"));
    // The drafts list shows the new status without a Refresh.
    DraftList* list = ui().drafts();
    // Stays false when the draft is not found at all, so a row missing from the list fails the
    // test just as an old status does.
    bool shown = false;
    for (int r = 0; r < list->row_count(); ++r)
        if (list->id_at(r) == late)
            shown = list->model()->index(r, 11).data().toString() == QString::fromUtf8("Pay\u00e9e");
    EXPECT_TRUE(shown);
}

TEST_F(DueDatesWindowTest, DoubleClickOnADraftEditsItAndHeadingsDoNothing)
{
    add("BD-late", "10/01/2024", 1000);
    start();
    ui().notebook()->setCurrentIndex(5);
    ASSERT_TRUE(testing::wait_for_reports(window.get()));
    table()->show();
    // Set up before the first double click: a modal dialog holds up the call that opened it until
    // something closes it. Its title stays empty as long as no dialog has appeared.
    ModalCloser closer;
    // visualRect() answers in the viewport's coordinates, so the mouse events go to the viewport
    // and not to the table itself.
    const QRect heading = table()->visualRect(table()->model()->index(0, 0));
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, heading.center());
    EXPECT_TRUE(closer.title.isEmpty());

    const QRect draft = table()->visualRect(table()->model()->index(1, 0));
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, draft.center());
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, draft.center());
    EXPECT_EQ(closer.title, qs(t("dlg_edit_title")));
}

// The draft added after the backup is the marker. The list shows 2 rows before the restore, still
// 2 after a refused one, and 1 once the backup is really back.
TEST_F(DueDatesWindowTest, BackUpThenRestoreFromTheFileMenu)
{
    add("BD-kept", "10/01/2024", 1000);
    start();
    const std::string backup = dir.file("saved.db");
    fake->file_answers = {qs(backup)};
    menu_entry(ui().menu("menu_file"), "menu_backup")->trigger();
    ASSERT_FALSE(fake->shown.empty());
    EXPECT_EQ(fake->shown.back().kind, "information");
    // The dialog is offered a file name with the day in it, here the fixed clock's 15 January
    // 2024.
    EXPECT_TRUE(fake->last_dir.endsWith("bank_drafts_2024-01-15.db"));
    EXPECT_TRUE(std::filesystem::exists(backup));

    add("BD-after", "20/01/2024", 50);
    // add() writes past the window, so the list has to be told to load before the new row can be
    // counted.
    app->load_drafts();
    ui().wait_for_list();
    EXPECT_EQ(ui().drafts()->row_count(), 2);

    // A refusal changes nothing and says why.
    dir.write("notes.db", "not a register");
    fake->file_answers = {qs(dir.file("notes.db"))};
    menu_entry(ui().menu("menu_file"), "menu_restore")->trigger();
    ui().wait_for_list();
    ASSERT_TRUE(testing::wait_for_reports(window.get()));
    EXPECT_EQ(fake->shown.back().kind, "error");
    EXPECT_EQ(ui().drafts()->row_count(), 2);

    fake->file_answers = {qs(backup)};
    menu_entry(ui().menu("menu_file"), "menu_restore")->trigger();
    ASSERT_TRUE(testing::wait_for_reports(window.get()));
    EXPECT_EQ(fake->shown.back().kind, "information");
    // The message names the copy kept of the replaced register; its suffix is the fixed clock's
    // 2024-01-15 09:30:05 run together.
    EXPECT_TRUE(fake->shown.back().text.contains(qs(DB_PATH + ".backup_20240115093005")));
    ui().wait_for_list();
    EXPECT_EQ(ui().drafts()->row_count(), 1);
    // One heading and one date. Had the draft due on 20/01 survived, its own group would make it
    // 4.
    EXPECT_EQ(first_column().size(), 2);  // the due-dates tab reloaded too
}

TEST_F(DueDatesWindowTest, BackUpOntoTheRegisterIsRefusedAndARestoreTellsWhatItLeftOut)
{
    add("BD-kept", "10/01/2024", 1000);
    start();
    // Chooses the register itself as the backup's target.
    fake->file_answers = {qs(DB_PATH)};
    menu_entry(ui().menu("menu_file"), "menu_backup")->trigger();
    ASSERT_FALSE(fake->shown.empty());
    EXPECT_EQ(fake->shown.back().kind, "error");
    EXPECT_TRUE(fake->shown.back().text.contains(qs(t("err_backup_onto_register", {{"path", DB_PATH}}))))
        << ss(fake->shown.back().text);
    EXPECT_EQ(ui().drafts()->row_count(), 1);

    const std::string source = dir.file("with_trigger.db");
    // The source holds a trigger that makes SQLite silently skip deletes on drafts. The restore
    // still succeeds but leaves the trigger out and names it in its message. As the source has no
    // drafts, the list goes from 1 row to 0.
    make_register(source, {},
                  {"INSERT INTO payees (payee_name) VALUES ('Sami')",
                   "CREATE TRIGGER keep BEFORE DELETE ON drafts BEGIN SELECT RAISE(IGNORE); END"});
    fake->file_answers = {qs(source)};
    menu_entry(ui().menu("menu_file"), "menu_restore")->trigger();
    ASSERT_TRUE(testing::wait_for_reports(window.get()));
    EXPECT_EQ(fake->shown.back().kind, "information");
    EXPECT_TRUE(fake->shown.back().text.contains(qs(t("restore_left_out", {{"names", "keep"}}))))
        << ss(fake->shown.back().text);
    ui().wait_for_list();
    EXPECT_EQ(ui().drafts()->row_count(), 0);
}

TEST_F(DueDatesWindowTest, RestoreStartsInTheFolderOfTheLastBackup)
{
    start();
    // No file is queued, so nothing gets restored; what counts is the folder the dialog was opened
    // in.
    fake->file_answers.clear();
    menu_entry(ui().menu("menu_file"), "menu_restore")->trigger();
    ASSERT_TRUE(testing::wait_for_reports(window.get()));
    EXPECT_EQ(fake->last_dir, qs(APP_DIR)) << "before any backup";

    const std::string folder = dir.file("kept copies");
    std::filesystem::create_directories(folder);
    fake->file_answers = {qs(path_in(folder, "saved.db"))};
    menu_entry(ui().menu("menu_file"), "menu_backup")->trigger();
    ASSERT_EQ(fake->shown.back().kind, "information");

    // Remembered across a restart, for the backup's own dialog too.
    restart();
    menu_entry(ui().menu("menu_file"), "menu_restore")->trigger();
    ASSERT_TRUE(testing::wait_for_reports(window.get()));
    EXPECT_EQ(fake->last_dir, qs(folder));
    menu_entry(ui().menu("menu_file"), "menu_backup")->trigger();
    // Just the beginning is compared, because the backup's dialog is also given a suggested file
    // name after the folder.
    EXPECT_TRUE(fake->last_dir.startsWith(qs(path_in(folder, ""))));

    // A folder that is gone: the application directory again.
    std::filesystem::remove_all(folder);
    menu_entry(ui().menu("menu_file"), "menu_restore")->trigger();
    ASSERT_TRUE(testing::wait_for_reports(window.get()));
    EXPECT_EQ(fake->last_dir, qs(APP_DIR));
}

}  // namespace
}  // namespace bank_draft::testing
