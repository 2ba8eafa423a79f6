// The print command driven through the real main window on the fake
// platform: what the user sees at each step.

#include "app_paths.h"
#include "shell/widgets/main_window_fixture.h"
#include "printing/widgets/print_command.h"
#include "errors.h"
#include "printing/print_fallback.h"
#include "records/widgets/due_dates_tab.h"
#include "support/report_loads.h"
#include "shell/widgets/main_window_fixture.h"
#include "store/drawer_layout.h"
#include "support/fake_print_platform.h"
#include "support/modal_closer.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <future>

namespace bank_draft::testing {
namespace {

// Gives each test a main window in English, one printer named Office and one stored draft, S1. A
// test selects a draft, arms answer_dialog or a ModalCloser, then triggers the command and lets
// events run. Messages the user would see are collected in fake->shown and printed jobs in
// printer.jobs, both in the order they came.
class PrintCommandTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        apply_language("en");
        save_config("en");
        FakePrinter p("Office");
        // Sheets are keyed by paper size in tenths of a millimetre, so 175 x 115 mm is {1750,
        // 1150}. The printable 170.4 x 110.07 mm is what the success message rounds to 170 x 110
        // mm.
        p.sheet_by_paper[{1750, 1150}] = printable_mm(170.4, 110.07);
        printer.printers_table = {p};
        id = add_draft("S1", "Acme", 10);
        // Comes last, when the language, the printer and the draft are already in place.
        start();
    }

    // Confirms the printer and paper dialog when it opens, after `choose`.
    void answer_dialog(std::function<void(QWidget*)> choose = {})
    {
        // Call this before the action that opens the dialog. The timer looks for an active modal
        // widget every 10 ms, so it still gets its turn while the dialog holds the calling code in
        // its own event loop.
        QObject::connect(&answer_, &QTimer::timeout, [this, choose] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            // Stopped before OK is pressed, so that one call answers one dialog and a later one is
            // left alone.
            answer_.stop();
            dialog_title = dialog->windowTitle();
            if (choose)
                choose(dialog);
            dialog->findChild<QPushButton*>("btn_ok")->click();
        });
        answer_.start(10);
    }

    // Shared by all calls of answer_dialog in a test. Each call adds a connection and the earlier
    // ones stay, so an older `choose` runs again unless the timer is disconnected first.
    QTimer answer_;
    FakePrintPlatform printer;
    // The draft that the tests select; the refusal test gives it a new value for each of its
    // cases.
    std::int64_t id = 0;
    // Stays empty until answer_dialog has met a dialog.
    QString dialog_title;
};

TEST_F(PrintCommandTest, CtrlPOnTheDueDatesTabPrintsItsSelectedDraftOnTheBillPaper)
{
    ui().notebook()->setCurrentIndex(5);
    // The tab's rows come from a load, so the wait has to precede select_id, which needs the row
    // to be there.
    ASSERT_TRUE(wait_for_reports(window.get()));
    ASSERT_TRUE(ui().get<DueDatesTab>("due_dates_tab")->select_id(id));
    answer_dialog();
    QTest::keyClick(ui().notebook(), Qt::Key_P, Qt::ControlModifier);
    process_events();  // the command runs once the key has been handled
    EXPECT_EQ(dialog_title, "Print");
    // ASSERT rather than EXPECT, because the lines below index the first message and would read
    // past an empty list.
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "information");
    EXPECT_EQ(fake->shown[0].title, "Print");
    EXPECT_EQ(fake->shown[0].text.toStdString(), "Printed successfully on Office (170 x 110 mm).");
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(printer.jobs[0].name, "Bill of Exchange");
}

// Having no selection does not disable printing: the command starts, warns and stops before it
// asks the printer for a sheet.
TEST_F(PrintCommandTest, TheMenuEntryAndTheButtonAreEnabledAndWarnWithoutSelection)
{
    ui().drafts()->clearSelection();
    EXPECT_TRUE(menu_entry(ui().menu("menu_file"), "menu_print")->isEnabled());
    ui().button("btn_print")->click();
    process_events();  // the job ends on its worker
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "warning");
    EXPECT_EQ(fake->shown[0].title, qs(t("warn_no_selection")));
    EXPECT_EQ(fake->shown[0].text, qs(t("warn_select_print")));
    EXPECT_TRUE(printer.sheets_asked.empty()) << "no printer asked";
}

TEST_F(PrintCommandTest, ADraftDeletedMeanwhileIsNotFound)
{
    ui().drafts()->select_id(id);
    Connection conn(DB_PATH);
    // Deleted behind the window's back, so the list still shows the row and the selection stands.
    // The command has to look the draft up again when it runs to notice.
    conn.execute("DELETE FROM drafts WHERE id = ?", {id});
    ui().button("btn_print")->click();
    process_events();  // the job ends on its worker
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "error");
    EXPECT_EQ(fake->shown[0].text, qs(t("err_not_found")));
}

TEST_F(PrintCommandTest, NoPrintersShowsTheWarningAndNoDialog)
{
    printer.printers_table.clear();
    ui().drafts()->select_id(id);
    // Keeps the title of a dialog it closes, so a title still empty after the click means that
    // none opened.
    ModalCloser closer;
    ui().button("btn_print")->click();
    process_events();  // the job ends on its worker
    EXPECT_TRUE(closer.title.isEmpty());
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "warning");
    EXPECT_EQ(fake->shown[0].title, "Print");
    EXPECT_EQ(fake->shown[0].text, qs(t("print_no_printers")));
}

TEST_F(PrintCommandTest, CancellingTheDialogPrintsNothingAndSaysNothing)
{
    ui().drafts()->select_id(id);
    // Closes the dialog without pressing OK, unlike answer_dialog. The title checked below proves
    // that the dialog did open, so the silence comes from the cancelling.
    ModalCloser closer;
    ui().button("btn_print")->click();
    process_events();  // the job ends on its worker
    EXPECT_EQ(closer.title, "Print");
    EXPECT_TRUE(fake->shown.empty());
    EXPECT_TRUE(printer.sheets_asked.empty());
}

TEST_F(PrintCommandTest, APaperTheDriverDoesNotKeepFallsBackToTheSmallestHeight)
{
    // Papers of 141 to 500 mm in height get a sheet of their own, 141 mm under the key 1410 with
    // 131 mm of it printable. With the bill's own 115 mm entry erased below, 141 is the smallest
    // height that works, and the message must name it.
    for (int h = 141; h <= 500; ++h)
        printer.printers_table[0].sheet_by_paper[{1750, h * 10}] = printable_mm(170, h - 10);
    printer.printers_table[0].sheet_by_paper.erase({1750, 1150});
    ui().drafts()->select_id(id);
    answer_dialog();
    ui().button("btn_print")->click();
    process_events();  // the job ends on its worker
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "information");
    EXPECT_EQ(fake->shown[0].text, qs(t("print_fallback_done", {{"printer", std::string("Office")}, {"min_h", 141.0}})));
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(printer.jobs[0].at.y, mm(0)) << "content at the top";
}

TEST_F(PrintCommandTest, ChoosingPrinterDefaultNeverFallsBack)
{
    // With no sheet left for any given paper size, the bill paper would need the fallback. The
    // last entry of the paper list is the printer's default, and the plain success message with
    // 203 x 290 mm shows that no other height was tried.
    printer.printers_table[0].sheet_by_paper.clear();
    ui().drafts()->select_id(id);
    answer_dialog([](QWidget* dialog) {
        auto* papers = dialog->findChild<QComboBox*>("paper_list");
        papers->setCurrentIndex(papers->count() - 1);
    });
    ui().button("btn_print")->click();
    process_events();  // the job ends on its worker
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "information");
    EXPECT_EQ(fake->shown[0].text, "Printed successfully on Office (203 x 290 mm).");
}

// A printer that cannot print within 7 mm of the bill paper's edges, and a
// layout with the payee 5 mm from the left edge.
class PrintableAreaTest : public PrintCommandTest {
protected:
    void SetUp() override
    {
        PrintCommandTest::SetUp();
        // Written once the window has been started, so these tests rely on the form being read
        // when a bill is printed.
        dir.write("form_layout.json", R"({"fields": {"payee_name": {"x_mm": 5, "y_mm": 50, "max_width_mm": 40},
                                                   "amount": {"x_mm": 60, "y_mm": 60}}})");
        // A margin of 6.985 mm on both sides of 161 x 101 mm makes 174.97 x 114.97 mm, the bill
        // paper within a few hundredths. The payee at 5 mm is thus 1.985 mm into the margin, which
        // the question shows as 2.0 mm.
        printer.printers_table[0].sheet_by_paper[{1750, 1150}] = printable_mm(161, 101, 600, 600, 6.985, 6.985);
        ui().drafts()->select_id(id);
    }
};

TEST_F(PrintableAreaTest, AskingBeforeAValueFallsIntoTheDeadMarginNoPrintsNothing)
{
    // The reply the fake gives to the question: false is No.
    fake->yes_no_answers = {false};
    answer_dialog();
    ui().button("btn_print")->click();
    process_events();  // the job ends on its worker
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "question");
    EXPECT_EQ(fake->shown[0].title, qs(t("print_outside_title")));
    EXPECT_EQ(fake->shown[0].text.toStdString(),
              "Office cannot print all of this bill:\n"
              "payee_name: 2.0 mm into the margin the printer cannot print\n"
              "These values would be cut off or missing. Print anyway?");
    EXPECT_TRUE(printer.jobs.empty());
}

TEST_F(PrintableAreaTest, YesPrintsAndACalibrationOrOffsetThatBringsItInSilencesTheQuestion)
{
    // No reply is queued here, so this half depends on the fake answering Yes by itself.
    answer_dialog();
    ui().button("btn_print")->click();
    process_events();  // the job ends on its worker
    // The question comes first and the outcome second, hence the index 1 below.
    ASSERT_EQ(fake->shown.size(), 2u);
    EXPECT_EQ(fake->shown[1].kind, "information") << fake->shown[1].text.toStdString();
    EXPECT_EQ(printer.jobs.size(), 1u);

    // Moved 3 mm right, the payee starts 1 mm inside the printable area.
    fake->shown.clear();
    // The shift is 3 mm across and both scales are 1, so the payee lands at 5 + 3 = 8 mm, past the
    // 6.985 mm margin. The outcome is then the one message shown.
    PRINTER_CALIBRATIONS["Office"] = {3.0, 0.0, 1.0, 1.0};
    answer_dialog();
    ui().button("btn_print")->click();
    process_events();  // the job ends on its worker
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "information");
    // Only the messages were cleared, so this count still includes the job from the first half.
    EXPECT_EQ(printer.jobs.size(), 2u);
    // The calibrations are global and outlive the fixture, so they are emptied before another test
    // prints on Office.
    PRINTER_CALIBRATIONS.clear();
}

TEST_F(PrintCommandTest, CalibrationPagePrintsWithoutOffsetOrCalibration)
{
    PRINT_OFFSET_X_MM = 3;
    // Every value differs from neutral so that applying it would show in the placement: a scale of
    // 1.05 alone would widen 175 mm to 183.75 mm.
    PRINTER_CALIBRATIONS["Office"] = {5.0, 5.0, 1.05, 1.05};
    answer_dialog();
    menu_entry(ui().menu("menu_file"), "menu_calibration_page")->trigger();
    process_events();
    EXPECT_EQ(dialog_title, "Print");
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "information");
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(printer.jobs[0].name, "Calibration Page");
    // The whole sheet from its corner at full size, which holds only if the offset and the
    // calibration were both left out.
    EXPECT_EQ(printer.jobs[0].at, (ImagePlacement{mm(0), mm(0), mm(175), mm(115)}));
    PRINTER_CALIBRATIONS.clear();
    PRINT_OFFSET_X_MM = 0;
}

// A bill that would come out wrong is refused with its reason before a
// printer is even chosen.
TEST_F(PrintCommandTest, ABillThatWouldComeOutWrongIsRefusedBeforeThePrinterDialog)
{
    // One way to spoil a bill: `spoil` alters the stored data or the layout file of the current
    // draft, and `starts` is how the refusal must begin.
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::string starts;
    };
    const std::string layout_path = dir.file("bank_form.json");
    // The lambdas capture by reference and read `id` when they run, so they act on the draft added
    // for the case at hand. A layout belongs to a drawer, which is why the draft's drawer is
    // looked up first.
    auto drawer_layout_file = [&](const std::string& content) {
        dir.write("bank_form.json", content);
        Connection conn(DB_PATH);
        const auto drawer = conn.query("SELECT drawer_id FROM drafts WHERE id = ?", {Value{id}});
        set_drawer_layout(conn, std::get<std::int64_t>(drawer.at(0).at(0)), layout_path);
    };
    // The value is written into the statement as an SQL literal, not bound, so that a case can
    // store a number too large for a double (9e999, read back as inf) or a text where a number is
    // expected.
    auto amount = [&](const char* sql_value) {
        Connection conn(DB_PATH);
        conn.execute(std::string("UPDATE drafts SET amount = ") + sql_value + " WHERE id = ?", {Value{id}});
    };
    // The first layout lacks its closing brace and cannot be parsed. The one with "colour" parses
    // but has no field the program knows, and gets the same refusal.
    const Case cases[] = {
        {"invalid drawer layout", [&] { drawer_layout_file("{\"fields\": [1, 2]"); },
         "This bill cannot be printed: its layout " + layout_path + " is invalid.\n"},
        {"layout placing only a value the draft has not",
         [&] { drawer_layout_file(R"({"fields": {"observation": {"x_mm": 5, "y_mm": 5}}})"); },
         t("print_refused_no_value")},
        {"layout with no known field", [&] { drawer_layout_file(R"({"fields": {"colour": {"x_mm": 5, "y_mm": 5}}})"); },
         "This bill cannot be printed: its layout " + layout_path + " is invalid.\n"},
        {"infinite amount", [&] { amount("9e999"); }, t("print_refused_amount", {{"amount", std::string("inf")}})},
        {"text amount", [&] { amount("'lots'"); }, t("print_refused_amount", {{"amount", std::string("lots")}})},
    };
    // Incremented before use, so the five cases create the serials R2 to R6 and none repeats.
    int n = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        id = add_draft("R" + std::to_string(++n), "Beta", 20);
        c.spoil();
        // The list is reloaded after the spoiling and waited for, because select_id can only find
        // the new draft once its row is loaded.
        app->load_drafts();
        ui().wait_for_list();
        ui().drafts()->select_id(id);
        fake->shown.clear();
        ModalCloser closer;
        ui().button("btn_print")->click();
        process_events();  // the job ends on its worker
        EXPECT_TRUE(closer.title.isEmpty()) << "no printer dialog";
        ASSERT_EQ(fake->shown.size(), 1u);
        EXPECT_EQ(fake->shown[0].kind, "error");
        // rfind with position 0 can match only at the very start, so this is a prefix test. The
        // rest of the text, such as the reason a layout is invalid, is left open.
        EXPECT_EQ(fake->shown[0].text.toStdString().rfind(c.starts, 0), 0u) << fake->shown[0].text.toStdString();
        EXPECT_TRUE(printer.sheets_asked.empty());
    }
}

TEST_F(PrintCommandTest, AJobThePrinterHasNotPrintedIsNeverReportedAsPrinted)
{
    // The fake now reports its job as paused. The job is still sent, as the count at the end
    // shows, but the user gets a warning in place of the success message.
    printer.printers_table[0].job = {PrintResult::Kind::pending, JobState::paused, {}};
    ui().drafts()->select_id(id);
    answer_dialog();
    ui().button("btn_print")->click();
    process_events();  // the job ends on its worker
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "warning");
    EXPECT_EQ(fake->shown[0].text, qs(t("print_pending_paused", {{"printer", std::string("Office")}})));
    EXPECT_EQ(printer.jobs.size(), 1u);
}

// The dialog names the draft, and the printer and paper chosen for a bill
// are preselected the next time, in this run and the next.
TEST_F(PrintCommandTest, TheDialogNamesTheDraftAndRemembersThePrinterAndPaper)
{
    // Paper sizes here are in thousandths of a millimetre, whereas the sheet table counts in
    // tenths: Letter's 215900 x 279400 becomes the key {2159, 2794} on the next line.
    printer.printers_table.push_back(FakePrinter("Lab", {{"A4", 210000, 297000}, {"Letter", 215900, 279400}}));
    printer.printers_table[1].sheet_by_paper[{2159, 2794}] = printable_mm(208, 271);
    printer.default_name = "Office";
    ui().drafts()->select_id(id);
    QString about;
    answer_dialog([&](QWidget* dialog) {
        about = dialog->findChild<QLabel*>("print_about")->text();
        auto* printers = dialog->findChild<QComboBox*>("printer_list");
        printers->setCurrentIndex(1);
        // Setting the index from code does not emit activated, which Qt keeps for a choice made by
        // the user, so it is emitted by hand. This precedes the search for Letter, a paper that
        // belongs to Lab.
        emit printers->activated(1);
        auto* papers = dialog->findChild<QComboBox*>("paper_list");
        papers->setCurrentIndex(papers->findText("Letter"));
    });
    ui().button("btn_print")->click();
    process_events();  // the job ends on its worker
    EXPECT_EQ(about, "Draft S1 - Acme - 10.000 TND");
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "information");
    // The paper is kept under its printer's name, so each printer can have its own.
    EXPECT_EQ(config()["print_choice"], nlohmann::json::parse(R"({"printer": "Lab", "papers": {"Lab": "Letter"}})"));

    restart();
    EXPECT_EQ(PRINT_CHOICE.printer, "Lab");
    // Drops the first answer's connection. Left in place, it would run before the new one, choose
    // Lab and Letter again and press OK, and the remembered choice would never be observed.
    QObject::disconnect(&answer_, nullptr, nullptr, nullptr);
    ui().drafts()->select_id(id);
    QString printer_shown, paper_shown;
    answer_dialog([&](QWidget* dialog) {
        printer_shown = dialog->findChild<QComboBox*>("printer_list")->currentText();
        paper_shown = dialog->findChild<QComboBox*>("paper_list")->currentText();
    });
    ui().button("btn_print")->click();
    process_events();  // the job ends on its worker
    EXPECT_EQ(printer_shown, "Lab");
    EXPECT_EQ(paper_shown, "Letter");
}

// The job runs on a worker. While it is held, the window answers: a timer
// fires, and a second Ctrl+P is refused with a message; the outcome is shown
// once the job ends.
TEST_F(PrintCommandTest, TheWindowAnswersWhileABillPrintsAndTellsTheOutcomeAfter)
{
    auto* command = window->findChild<PrintCommand*>();
    ASSERT_NE(command, nullptr);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Released on every way out of the test, so that no worker is left waiting.
    struct Release {
        // A promise may be set only once and throws on a second call, so `done` makes the
        // destructor harmless after an explicit release. This object is declared after the promise
        // and is therefore destroyed before it.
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
    // Atomic because the worker writes them while the test's thread reads them.
    std::atomic<bool> started{false};
    std::atomic<bool> had_file{false};
    command->set_job_run([&](TempFile pdf, const std::string& printer, const std::optional<PaperSpec>&) {
        had_file = std::filesystem::exists(pdf.path());
        // Set after had_file, so a test that sees `started` also sees the final value of had_file.
        started = true;
        released.wait();
        PrintReport r;
        r.box = PrintReport::Box::information;
        r.title = t("print_choose_title");
        r.text = "held job on " + printer;
        return r;
    });
    ui().drafts()->select_id(id);
    answer_dialog();
    ui().button("btn_print")->click();
    // Events are pumped by hand, as the other tests use process_events to let the job end, and
    // this one cannot end before let_go.
    while (!started) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    EXPECT_TRUE(had_file) << "the bill is composed before the job";
    EXPECT_TRUE(command->busy());
    auto* progress = window->findChild<QProgressDialog*>("print_progress");
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->labelText(), qs(t("print_in_progress", {{"printer", std::string("Office")}})));

    bool fired = false;
    // A zero timer fires only when the event loop turns, so it shows that the window's thread is
    // not blocked by the job.
    QTimer::singleShot(0, [&] { fired = true; });
    QTest::keyClick(ui().notebook(), Qt::Key_P, Qt::ControlModifier);
    // A few turns are enough for the timer and for the command, which starts after the key has
    // been handled. The held job cannot finish in them.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(fired);
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "warning");
    EXPECT_EQ(fake->shown[0].text, qs(t("print_busy")));
    EXPECT_TRUE(command->busy()) << "the first job still runs";

    let_go();
    process_events();
    EXPECT_FALSE(command->busy());
    ASSERT_EQ(fake->shown.size(), 2u);
    EXPECT_EQ(fake->shown[1].kind, "information");
    EXPECT_EQ(fake->shown[1].text, "held job on Office");
    // Looked up afresh, since the old pointer may refer to a dialog already destroyed. Both a
    // missing window and a hidden one count as gone.
    progress = window->findChild<QProgressDialog*>("print_progress");
    EXPECT_TRUE(!progress || !progress->isVisible()) << "the progress window is gone";
}

// A composition that fails on the worker is told as any failed command is,
// and the next print may start.
TEST_F(PrintCommandTest, AFailureOnTheWorkerIsToldAndFreesTheCommand)
{
    auto* command = window->findChild<PrintCommand*>();
    ASSERT_NE(command, nullptr);
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not convert to a PrintReport.
    command->set_job_run([](TempFile, const std::string&, const std::optional<PaperSpec>&) -> PrintReport {
        throw Error("the driver went away");
    });
    ui().drafts()->select_id(id);
    answer_dialog();
    ui().button("btn_print")->click();
    process_events();
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "error");
    EXPECT_EQ(fake->shown[0].title, qs(t("err_title")));
    EXPECT_EQ(fake->shown[0].text, "the driver went away");
    // The busy state must end on the failing path too, otherwise each later print would be turned
    // away as busy.
    EXPECT_FALSE(command->busy());
}

}  // namespace
}  // namespace bank_draft::testing
