// Several drafts printed in one go through the real main window on the fake
// platform: the printer asked once, the list's order, the progress window
// and its Cancel, the pause on a printer error, and the outcome window with
// its reprint of exactly the ticked bills.

#include "printing/print_fallback.h"
#include "printing/widgets/print_command.h"
#include "printing/widgets/run_outcome_window.h"
#include "records/widgets/due_dates_tab.h"
#include "support/report_loads.h"
#include "shell/widgets/main_window_fixture.h"
#include "store/drawer_layout.h"
#include "store/sheet_history.h"
#include "support/fake_print_platform.h"

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <future>
#include <map>
#include <mutex>

namespace bank_draft::testing {
namespace {

// Drives print runs through clicks and key presses, then checks them from two sides: the jobs the
// fake printer received and the sheet events a recording log took down. The fixture adds three
// drafts, starts the window, swaps the log into its print command and keeps a timer running that
// confirms printer dialogs. Scripted printer results and message box answers have to be queued
// before the click that uses them. Sheets are sent from a worker thread, so a test calls
// process_events() before it reads the outcome. Two tests hold that worker halfway, pump events by
// hand and release it before they end.
const PrintResult JAMMED{PrintResult::Kind::failed, JobState::printed, {1288, "paper jam (1288)"}};
// Goes ahead of JAMMED in next_jobs when the jam has to fall on a later bill than the first.
const PrintResult PRINTED{PrintResult::Kind::printed, JobState::printed, {}};

// What the log saw, by serial; a sheet may be held when it is sent.
class RecordingLog final : public SheetLog {
public:
    // Ids are the one-based position in serials, so the first sheet gets 1 and the other two
    // methods look it up at id - 1. A serial printed twice gets two entries and two ids.
    std::int64_t sheet_sent(const SheetRecord& sheet) override
    {
        std::int64_t id = 0;
        {
            // The lock ends with this block, before the wait below. Held any longer, it would
            // block the test thread, which takes the same mutex to see how many sheets were sent.
            std::lock_guard lock(m);
            serials.push_back(sheet.serial);
            id = static_cast<std::int64_t>(serials.size());
            events.push_back("sent " + sheet.serial);
        }
        // Ids start at 1, so the default hold_at of 0 holds no sheet. A test that sets hold_at
        // must give held a valid future first, as waiting on an empty one is undefined.
        if (hold_at == id)
            held.wait();
        return id;
    }
    // Any state but printed is written down as failed, and the code and reason are dropped; tests
    // read the reason from the outcome window's rows instead.
    void sheet_finished(std::int64_t id, SheetState s, int, const std::string&) override
    {
        std::lock_guard lock(m);
        events.push_back((s == SheetState::printed ? "printed " : "failed ") + serials.at(id - 1));
    }
    void sheet_judged(std::int64_t id, SheetState s) override
    {
        std::lock_guard lock(m);
        events.push_back((s == SheetState::good ? "good " : "spoiled ") + serials.at(id - 1));
    }
    // Guards serials and events, which the worker fills while the test thread may be polling them.
    // hold_at and held are outside it, so they are set before the print starts.
    std::mutex m;
    std::vector<std::string> serials, events;
    std::int64_t hold_at = 0;
    std::shared_future<void> held;
};

class PrintRunCommandTest : public MainWindowTest {
protected:
    // The command exists only as a child of the window, so it can be looked up, and its log
    // replaced, only after start().
    void SetUp() override
    {
        MainWindowTest::SetUp();
        apply_language("en");
        save_config("en");
        FakePrinter p("Office");
        p.sheet_by_paper[{1750, 1150}] = printable_mm(170.4, 110.07);
        printer.printers_table = {p};
        printer.keep_pixels = false;
        for (const char* s : {"S1", "S2", "S3"})
            ids.push_back(add_draft(s, std::string("Payee ") + s, 10));
        start();
        command = window->findChild<PrintCommand*>();
        command->set_sheet_log(&log);
        // Confirms every printer dialog that opens, and counts them.
        QObject::connect(&answer_, &QTimer::timeout, [this] {
            // A printer dialog runs its own event loop inside the click that opened it, so the
            // answer has to come from a timer firing in that loop. Modal widgets without a btn_ok
            // are left alone and not counted.
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || !dialog->findChild<QPushButton*>("btn_ok"))
                return;
            ++printer_dialogs;
            // Read before the click, while the dialog is still open; the tests compare this text
            // after it has gone.
            about = dialog->findChild<QLabel*>("print_about")->text();
            dialog->findChild<QPushButton*>("btn_ok")->click();
        });
        answer_.start(10);
    }
    void TearDown() override
    {
        // log belongs to this fixture and is destroyed before the base fixture's members, the
        // window among them. Detaching it first keeps the command from holding a pointer to a dead
        // log.
        command->set_sheet_log(nullptr);
        MainWindowTest::TearDown();
    }

    // Every draft selected from the keyboard, as a user would.
    void select_all()
    {
        // Ctrl+A acts on the list that receives it, so the list gets the focus and a current row
        // first.
        ui().drafts()->setFocus();
        ui().drafts()->select_id(ids.back());
        QTest::keyClick(ui().drafts(), Qt::Key_A, Qt::ControlModifier);
    }
    std::vector<std::string> job_papers() const
    {
        std::vector<std::string> v;
        for (const auto& j : printer.jobs)
            v.push_back(j.paper ? j.paper->form_name : "default");
        return v;
    }
    RunOutcomeWindow* outcome() const
    {
        // An outcome window that was closed or replaced by a reprint can still be a child of the
        // main window, so only a visible one counts. Null means none is showing.
        for (auto* w : window->findChildren<RunOutcomeWindow*>())
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // One string a row: the serial, its tick and the outcome text, as in "S2 [x] Failed: paper jam
    // (1288)". The tick belongs to the item in column 0, the same one that holds the serial.
    static std::vector<std::string> rows(RunOutcomeWindow* w)
    {
        std::vector<std::string> v;
        auto* table = w->findChild<QTableWidget*>("run_sheets");
        for (int r = 0; r < table->rowCount(); ++r)
            v.push_back(table->item(r, 0)->text().toStdString() + (table->item(r, 0)->checkState() ? " [x] " : " [ ] ") +
                        table->item(r, 1)->text().toStdString());
        return v;
    }

    QTimer answer_;
    FakePrintPlatform printer;
    RecordingLog log;
    PrintCommand* command = nullptr;
    std::vector<std::int64_t> ids;
    int printer_dialogs = 0;
    QString about;
};

// The list shows the newest first: S3, S2, S1 is the order they print in.
TEST_F(PrintRunCommandTest, SeveralSelectedDraftsPrintInTheListsOrderAfterOneDialog)
{
    select_all();
    EXPECT_EQ(app->get_selected_ids().size(), 3u);
    QTest::keyClick(ui().notebook(), Qt::Key_P, Qt::ControlModifier);
    process_events();
    EXPECT_EQ(printer_dialogs, 1);
    EXPECT_EQ(about, "3 bills, from S3 to S1");
    EXPECT_EQ(log.serials, (std::vector<std::string>{"S3", "S2", "S1"}));
    EXPECT_EQ(job_papers(), (std::vector<std::string>{BILL_FORM_NAME, BILL_FORM_NAME, BILL_FORM_NAME}));
    EXPECT_TRUE(fake->shown.empty()) << "no box for a run: its window tells";

    RunOutcomeWindow* w = outcome();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rows(w), (std::vector<std::string>{"S3 [ ] Printed", "S2 [ ] Printed", "S1 [ ] Printed"}));
    EXPECT_TRUE(w->findChild<QLabel*>("run_summary")->text().startsWith("3 of 3 bills printed on Office."));
    EXPECT_FALSE(w->findChild<QPushButton*>("btn_reprint")->isEnabled());
    w->findChild<QPushButton*>("btn_all_good")->click();
    process_events();
    // Each sheet finishes before the next is sent, and the judgements come only after the click,
    // in the order the bills were printed.
    EXPECT_EQ(log.events, (std::vector<std::string>{"sent S3", "printed S3", "sent S2", "printed S2", "sent S1",
                                                    "printed S1", "good S3", "good S2", "good S1"}));
    EXPECT_EQ(outcome(), nullptr);
}

// Bills already printed on a sheet confirmed good are named in one question,
// No by default; a spoiled sheet does not count.
TEST_F(PrintRunCommandTest, ARunWithBillsPrintedBeforeAsksOnceAndNoPrintsNone)
{
    // Writes to the register itself, where the guard finds earlier sheets. The command reports to
    // the recording log instead, so nothing printed in this test adds to that history.
    RegisterSheetLog register_log(DB_PATH);
    const auto judged = [&](std::int64_t draft, const char* serial, SheetState state) {
        SheetRecord r;
        r.draft_id = draft;
        r.serial = serial;
        r.printer = "Front desk";
        const std::int64_t sheet = register_log.sheet_sent(r);
        register_log.sheet_finished(sheet, SheetState::printed, 0, {});
        register_log.sheet_judged(sheet, state);
    };
    judged(ids[0], "S1", SheetState::spoiled);
    judged(ids[1], "S2", SheetState::good);
    select_all();
    fake->yes_no_answers = {false};
    QTest::keyClick(ui().notebook(), Qt::Key_P, Qt::ControlModifier);
    process_events();
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].title, qs(t("history_guard_title")));
    EXPECT_TRUE(fake->shown[0].text.contains("S2: ")) << ss(fake->shown[0].text);
    EXPECT_FALSE(fake->shown[0].text.contains("S1")) << ss(fake->shown[0].text);
    // No dialog was counted, so the question comes before the choice of printer and a No ends the
    // run there.
    EXPECT_EQ(printer_dialogs, 0);
    EXPECT_TRUE(printer.jobs.empty());

    fake->shown.clear();
    fake->yes_no_answers = {true};
    QTest::keyClick(ui().notebook(), Qt::Key_P, Qt::ControlModifier);
    process_events();
    EXPECT_EQ(printer_dialogs, 1);
    // Yes covers the whole run: S2 is printed again along with the two bills that raised no
    // question.
    EXPECT_EQ(printer.jobs.size(), 3u);
}

// The second sheet jams: the run pauses with the reason; Skip goes on. The
// failed bill comes ticked, the user ticks a printed one as spoiled, and
// Reprint prints exactly those two again without asking for a printer.
TEST_F(PrintRunCommandTest, AJamPausesSkipGoesOnAndReprintPrintsExactlyTheTickedOnes)
{
    // Results are used up in print order: S3 prints and S2 jams. S1 finds the list empty and gets
    // the printer's normal result, which is printed.
    printer.printers_table[0].next_jobs = {PRINTED, JAMMED};
    fake->retry_answers = {Dialogs::Retry::skip};
    select_all();
    ui().button("btn_print")->click();
    process_events();
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "retry_skip_stop");
    EXPECT_EQ(fake->shown[0].title, qs(t("run_error_title")));
    EXPECT_EQ(fake->shown[0].text.toStdString(),
              t("run_error_ask", {{"serial", std::string("S2")},
                                  {"i", std::int64_t{2}},
                                  {"n", std::int64_t{3}},
                                  {"err", std::string("paper jam (1288)")}}));
    RunOutcomeWindow* w = outcome();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rows(w), (std::vector<std::string>{"S3 [ ] Printed", "S2 [x] Failed: paper jam (1288)",
                                                 "S1 [ ] Printed"}));
    // Rows follow the print order, so row 2 is S1, which did print; ticking it is what marks its
    // sheet as spoiled.
    w->set_ticked(2, true);
    log.events.clear();
    w->findChild<QPushButton*>("btn_reprint")->click();
    process_events();
    EXPECT_EQ(printer_dialogs, 1);
    // Judging comes before reprinting: the unticked S3 becomes good and the ticked S1 spoiled. S2
    // gets no judgement, since its sheet failed and there is nothing to judge.
    EXPECT_EQ(log.events, (std::vector<std::string>{"good S3", "spoiled S1", "sent S2", "printed S2", "sent S1",
                                                    "printed S1"}));
    // Three jobs from the run, the jammed one included, and two from the reprint.
    EXPECT_EQ(printer.jobs.size(), 5u);
    RunOutcomeWindow* again = outcome();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(rows(again), (std::vector<std::string>{"S2 [ ] Printed", "S1 [ ] Printed"}));
}

TEST_F(PrintRunCommandTest, StopLeavesTheRestNotPrinted)
{
    fake->retry_answers = {Dialogs::Retry::retry, Dialogs::Retry::stop};
    // Both jams fall on S3, the first try and its retry, so Stop comes before S2 or S1 is ever
    // sent.
    printer.printers_table[0].next_jobs = {JAMMED, JAMMED};
    select_all();
    ui().button("btn_print")->click();
    process_events();
    EXPECT_EQ(fake->shown.size(), 2u) << "asked after the first try and after the retry";
    EXPECT_EQ(printer.jobs.size(), 2u);
    RunOutcomeWindow* w = outcome();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rows(w), (std::vector<std::string>{"S3 [x] Failed: paper jam (1288)", "S2 [x] Not printed",
                                                 "S1 [x] Not printed"}));
}

// The progress window names the bill and its place; Cancel lets the sheet
// in progress end and prints no more.
TEST_F(PrintRunCommandTest, TheProgressWindowCountsTheBillsAndCancelStopsAfterTheSheet)
{
    std::promise<void> release;
    log.held = release.get_future().share();
    // The second sheet sent is S2. The worker stops inside sheet_sent, after the serial is logged,
    // so the run stands still in the middle of that bill.
    log.hold_at = 2;
    // Frees the held worker on every way out of the test, including the early return of a failed
    // ASSERT. The flag matters because the destructor runs after the explicit call too, and a
    // second set_value() would throw.
    struct Release {
        std::promise<void>& p;
        bool done = false;
        void operator()()
        {
            if (!done) {
                done = true;
                p.set_value();
            }
        }
        ~Release() { (*this)(); }
    } let_go{release};
    select_all();
    ui().button("btn_print")->click();
    for (int i = 0; i < 2000; ++i) {
        {
            // Locked only for the look at the size; the worker needs the same mutex to log its
            // next sheet. The loop gives up after 2000 rounds of at least a millisecond, so a
            // stuck run fails the checks below instead of hanging.
            std::lock_guard lock(log.m);
            if (log.serials.size() == 2)
                break;
        }
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    // The loop can end the moment S2 is logged, with progress updates still waiting for this
    // thread; one more pass lets the label catch up.
    QCoreApplication::processEvents();
    auto* progress = window->findChild<QProgressDialog*>("print_progress");
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->labelText(), "Bill 2 of 3 on Office: S2");
    auto* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    // Left to itself, QProgressDialog hides as soon as it is cancelled, so this fails if that
    // default behaviour comes back.
    EXPECT_TRUE(progress->isVisible()) << "it stays until the sheet has ended";
    EXPECT_EQ(progress->labelText(), qs(t("run_cancelling")));
    let_go();
    process_events();
    EXPECT_EQ(printer.jobs.size(), 2u);
    RunOutcomeWindow* w = outcome();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rows(w), (std::vector<std::string>{"S3 [ ] Printed", "S2 [ ] Printed", "S1 [x] Not printed"}));
    EXPECT_TRUE(w->findChild<QLabel*>("run_summary")->text().contains(qs(t("run_outcome_cancelled"))));
}

// A bill that would come out wrong stops the run before the printer dialog,
// naming it.
TEST_F(PrintRunCommandTest, ARefusedBillIsNamedBeforeThePrinterDialog)
{
    {
        Connection conn(DB_PATH);
        // Written straight into the register, so the bad amount is first met when the run is
        // prepared. ids[1] is S2, the middle bill, and the two good bills around it are not
        // printed either.
        conn.execute("UPDATE drafts SET amount = 'lots' WHERE id = ?", {Value{ids[1]}});
    }
    select_all();
    ui().button("btn_print")->click();
    process_events();
    EXPECT_EQ(printer_dialogs, 0);
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "error");
    EXPECT_TRUE(fake->shown[0].text.contains(
        qs("S2: " + t("print_refused_amount", {{"amount", std::string("lots")}}))))
        << fake->shown[0].text.toStdString();
    EXPECT_TRUE(printer.jobs.empty());
}

// One paper takes a run: bills whose layouts name different sheets are
// refused before the printer dialog, never printed on the wrong paper.
TEST_F(PrintRunCommandTest, BillsOfDifferentSheetSizesAreRefusedBeforeThePrinterDialog)
{
    {
        Connection conn(DB_PATH);
        // The layout is set on S2's drawer, not on the draft. The test depends on the three bills
        // not all sharing that drawer, or they would still agree on one sheet.
        const Row drawer = conn.query("SELECT drawer_id FROM drafts WHERE id = ?", {Value{ids[1]}}).at(0);
        set_drawer_layout(conn, std::get<std::int64_t>(drawer.at(0)),
                          VELMORA_EXAMPLES_DIR "/form_layout_200x105.json");
    }
    select_all();
    ui().button("btn_print")->click();
    process_events();
    EXPECT_EQ(printer_dialogs, 0);
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].text, qs(t("run_mixed_sheets")));
    EXPECT_TRUE(printer.jobs.empty());
}

// The due-dates tab takes several drafts too.
TEST_F(PrintRunCommandTest, TheDueDatesTabPrintsItsSelectedDrafts)
{
    ui().notebook()->setCurrentIndex(5);
    // Reports load in the background, once for opening the tab and again for load(), so each is
    // waited for; a row can be selected only when the table holds it.
    ASSERT_TRUE(wait_for_reports(window.get()));
    auto* due = ui().get<DueDatesTab>("due_dates_tab");
    due->load();
    ASSERT_TRUE(wait_for_reports(window.get()));
    auto* table = due->findChild<QTableView*>("due_dates_table");
    table->setFocus();
    ASSERT_TRUE(due->select_id(ids[0]));
    QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(due->selected_ids().size(), 3u);
    // The key goes to the notebook, not to the table, so the shortcut has to find the selection of
    // the tab that is showing.
    QTest::keyClick(ui().notebook(), Qt::Key_P, Qt::ControlModifier);
    process_events();
    EXPECT_EQ(printer_dialogs, 1);
    EXPECT_EQ(printer.jobs.size(), 3u);
    ASSERT_NE(outcome(), nullptr);
}

// One draft prints as it always has, its box first; the outcome window then
// follows it, and its Reprint prints the bill again on the same printer.
TEST_F(PrintRunCommandTest, TheOutcomeWindowFollowsASinglePrint)
{
    ui().drafts()->select_id(ids[0]);
    ui().button("btn_print")->click();
    process_events();
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "information");
    RunOutcomeWindow* w = outcome();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rows(w), (std::vector<std::string>{"S1 [ ] Printed"}));
    w->set_ticked(0, true);
    w->findChild<QPushButton*>("btn_reprint")->click();
    process_events();
    // Still the one dialog of the first print: the reprint takes over its printer, and the next
    // lines check that paper and position are the same as well.
    EXPECT_EQ(printer_dialogs, 1);
    ASSERT_EQ(printer.jobs.size(), 2u);
    EXPECT_EQ(printer.jobs[1].paper, printer.jobs[0].paper);
    EXPECT_EQ(printer.jobs[1].at, printer.jobs[0].at);
    EXPECT_EQ(log.serials, (std::vector<std::string>{"S1", "S1"})) << "the print's and the reprint's sheets are logged";
}

// Reprint while another print runs is refused with the usual message; the
// window stays with the user's ticks, and nothing is judged yet.
TEST_F(PrintRunCommandTest, ReprintWhileAnotherPrintRunsIsRefusedAndTheWindowStays)
{
    select_all();
    ui().button("btn_print")->click();
    process_events();
    RunOutcomeWindow* w = outcome();
    ASSERT_NE(w, nullptr);
    w->set_ticked(1, true);

    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> started{false};
    // Stands in for the real job and blocks on the worker until released. It captures the test's
    // locals by reference, so it must have finished and been taken out again before they go out of
    // scope.
    command->set_job_run([&](TempFile, const std::string&, const std::optional<PaperSpec>&) {
        started = true;
        released.wait();
        return PrintReport{PrintReport::Box::information, "Print", "held", std::nullopt, 0};
    });
    ui().drafts()->select_id(ids[0]);
    ui().button("btn_print")->click();
    for (int i = 0; i < 3000 && !started; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    ASSERT_TRUE(started) << "the single print is held on its worker";
    // Drops what the first run logged, so any event found later could only come from the refused
    // reprint.
    log.events.clear();
    w->findChild<QPushButton*>("btn_reprint")->click();
    // Released before the first ASSERT that follows, so a failure there cannot leave the worker
    // waiting. The held job's own box needs process_events() to appear, which is why the busy
    // message is still shown[0].
    release.set_value();
    ASSERT_FALSE(fake->shown.empty());
    EXPECT_EQ(fake->shown[0].text, qs(t("print_busy")));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->ticked(), (std::vector<std::size_t>{1}));
    EXPECT_TRUE(log.events.empty()) << "nothing judged";
    // Lets the held job end and report before its replacement is removed on the next line.
    process_events();
    command->set_job_run({});
}

}  // namespace
}  // namespace bank_draft::testing
