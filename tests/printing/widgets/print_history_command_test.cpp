// The print command and the register's print history, through the real main
// window on the fake platform: each bill's sheet is recorded, and a bill with
// a sheet confirmed good is printed again only once the user says so.

#include "app_paths.h"
#include "printing/calibration.h"
#include "settings.h"
#include "shell/widgets/main_window_fixture.h"
#include "store/sheet_history.h"
#include "support/fake_print_platform.h"
#include "support/fixed_clock.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

namespace bank_draft::testing {
namespace {

class PrintHistoryCommandTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        apply_language("en");
        save_config("en");
        FakePrinter p("Office");
        p.sheet_by_paper[{1750, 1150}] = printable_mm(170.4, 110.07);
        printer.printers_table = {p};
        id = add_draft("S1", "Acme", 10);
        clock = install_fixed_clock(2025, 2, 3, 14, 5, 9);
        start();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        set_clock(nullptr);
    }

    // Prints the selected draft, confirming the printer dialog if it opens.
    void print_selected()
    {
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&answer] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                answer.stop();
                dialog->findChild<QPushButton*>("btn_ok")->click();
            }
        });
        answer.start(10);
        ui().drafts()->select_id(id);
        ui().button("btn_print")->click();
        process_events();  // the job ends on its worker
    }

    // A sheet of draft `draft` recorded as printed, then judged.
    static void printed_before(std::int64_t draft, const std::string& printer_name, SheetState judged)
    {
        RegisterSheetLog log(DB_PATH);
        SheetRecord s;
        s.draft_id = draft;
        s.serial = "S1";
        s.printer = printer_name;
        const std::int64_t sheet = log.sheet_sent(s);
        log.sheet_finished(sheet, SheetState::printed, 0, "");
        log.sheet_judged(sheet, judged);
    }

    std::size_t questions() const
    {
        std::size_t n = 0;
        for (const auto& s : fake->shown)
            n += s.kind == "question";
        return n;
    }

    FakePrintPlatform printer;
    std::int64_t id = 0;
    std::shared_ptr<FixedClock> clock;
};

// The sheet is in the history with what the job used: the printer, the paper
// asked and the size kept, the offsets and the printer's calibration.
TEST_F(PrintHistoryCommandTest, APrintRecordsItsSheetWithTheValuesTheJobUsed)
{
    PRINT_OFFSET_X_MM = 1.5;
    PRINT_OFFSET_Y_MM = -0.5;
    PRINTER_CALIBRATIONS["Office"] = PrinterCalibration{0.75, -1.25, 1.01, 0.98};
    print_selected();
    ASSERT_EQ(printer.jobs.size(), 1u);
    auto rows = draft_sheets(DB_PATH, id);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].state, SheetState::printed);
    EXPECT_EQ(rows[0].sent_at, "03/02/2025 14:05:09");
    EXPECT_EQ(rows[0].sheet.serial, "S1");
    EXPECT_EQ(rows[0].sheet.printer, "Office");
    EXPECT_EQ(rows[0].sheet.paper_name, BILL_FORM_NAME);
    EXPECT_NEAR(rows[0].sheet.paper_width_mm, 170.4, 1e-3);
    EXPECT_DOUBLE_EQ(rows[0].sheet.offset_x_mm, 1.5);
    EXPECT_DOUBLE_EQ(rows[0].sheet.offset_y_mm, -0.5);
    EXPECT_DOUBLE_EQ(rows[0].sheet.calibration_offset_x_mm, 0.75);
    EXPECT_DOUBLE_EQ(rows[0].sheet.calibration_scale_y, 0.98);
    PRINTER_CALIBRATIONS.clear();
    PRINT_OFFSET_X_MM = 0;
    PRINT_OFFSET_Y_MM = 0;

    // A failed job is recorded failed, with the system's code and words.
    printer.printers_table[0].job = {PrintResult::Kind::failed, JobState::printed, failure(1281, "out of paper")};
    clock->advance(std::chrono::minutes(1));
    print_selected();
    rows = draft_sheets(DB_PATH, id);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].state, SheetState::failed);
    EXPECT_EQ(rows[0].code, 1281);
    EXPECT_EQ(rows[0].reason, "out of paper");
    EXPECT_EQ(rows[1].state, SheetState::printed);
}

// Asked only for a draft with a sheet confirmed good; spoiled ones and
// printed-but-unjudged ones do not count. No prints nothing and asks for no
// printer; the question names when and where the good sheet was printed.
TEST_F(PrintHistoryCommandTest, TheReprintGuardAsksOnlyForADraftWithAGoodSheet)
{
    printed_before(id, "Spoiler", SheetState::spoiled);
    print_selected();
    EXPECT_EQ(questions(), 0u);
    EXPECT_EQ(printer.jobs.size(), 1u);

    printed_before(id, "Front desk", SheetState::good);
    fake->shown.clear();
    fake->yes_no_answers = {false};
    const std::size_t asked = printer.sheets_asked.size();
    print_selected();
    ASSERT_EQ(questions(), 1u);
    EXPECT_EQ(fake->shown[0].title, qs(t("history_guard_title")));
    EXPECT_EQ(fake->shown[0].text.toStdString(), t("history_guard_ask", {{"serial", std::string("S1")},
                                                                         {"when", std::string("03/02/2025 14:05:09")},
                                                                         {"printer", std::string("Front desk")}}));
    EXPECT_EQ(fake->shown.size(), 1u) << "nothing after No";
    EXPECT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(printer.sheets_asked.size(), asked) << "no printer asked after No";

    fake->shown.clear();
    fake->yes_no_answers = {true};
    print_selected();
    EXPECT_EQ(questions(), 1u);
    EXPECT_EQ(printer.jobs.size(), 2u);
}

}  // namespace
}  // namespace bank_draft::testing
