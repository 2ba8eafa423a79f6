// What a bill's job writes to the register's print history: the sheet as it
// went out, recorded before the printer has it, and its outcome after.
#include "app_paths.h"
#include "errors.h"
#include "printing/print_job.h"
#include "store/schema.h"
#include "store/sheet_history.h"
#include "support/fake_print_platform.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace bank_draft {
namespace {

using testing::AppDirTest;
using testing::FakePrinter;
using testing::FakePrintPlatform;
using testing::printable_mm;

const PaperSpec ASKED_BILL{BILL_FORM_NAME, mm(175), mm(115)};

RgbImage small_image(const std::string&, int)
{
    RgbImage img;
    img.width = 2;
    img.height = 2;
    img.stride = 6;
    img.pixels.assign(12, 0);
    return img;
}

// What the print command decided, before the job fills in the rest.
SheetRecord decided()
{
    SheetRecord s;
    s.draft_id = 12;
    s.serial = "BD-12";
    s.offset_x_mm = 2;
    s.offset_y_mm = -1;
    s.calibration_offset_x_mm = 0.5;
    s.calibration_scale_y = 1.02;
    s.layout_path = "/forms/bank.json";
    s.layout_hash = "85944171f73967e8";
    s.printer = "ignored";  // the job's own printer is recorded
    return s;
}

class PrintJobHistoryTest : public AppDirTest {
protected:
    void SetUp() override
    {
        AppDirTest::SetUp();
        fake.printers_table = {FakePrinter("Office")};
        // Asked for the bill, the driver keeps a sheet 2 mm wider each side.
        fake.printers_table[0].sheet_by_paper[{1750, 1150}] = printable_mm(175, 115, 300, 300, 2, 3);
    }
    PrintOutcome print(SheetLog& log, std::optional<PaperSpec> paper = ASKED_BILL)
    {
        PrintRequest request{"bill.pdf", "Office", std::move(paper), BILL_JOB_NAME, {}, &log, decided()};
        return run_print_job(request, small_image);
    }
    FakePrintPlatform fake;
    RegisterSheetLog log{DB_PATH};
};

// One row per sheet handed to the printer, with what the job really used and
// the outcome the system gave; a job still pending stays "sent"; a sheet the
// driver would clamp or a printer out of reach never went out: no row.
TEST_F(PrintJobHistoryTest, EachSheetSentIsRecordedWithItsOutcome)
{
    struct Case {
        const char* what;
        PrintResult job;
        std::optional<PrintFailure> unreachable;
        bool refused;
        std::size_t rows;
        SheetState state;
        long code;
        std::string reason;
    };
    const Case cases[] = {
        {"printed", {PrintResult::Kind::printed, JobState::printed, {}}, {}, false, 1, SheetState::printed, 0, ""},
        {"failed",
         {PrintResult::Kind::failed, JobState::printed, testing::failure(1281, "out of paper")},
         {},
         false,
         1,
         SheetState::failed,
         1281,
         "out of paper"},
        {"pending", {PrintResult::Kind::pending, JobState::paused, {}}, {}, false, 1, SheetState::sent, 0, ""},
        {"paper refused", {}, {}, true, 0, SheetState::sent, 0, ""},
        {"unreachable", {}, testing::failure(1801, "gone"), false, 0, SheetState::sent, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempAppDir fresh;
        init_db(DB_PATH);
        RegisterSheetLog here(DB_PATH);
        fake.jobs.clear();
        fake.printers_table[0].job = c.job;
        fake.printers_table[0].unreachable = c.unreachable;
        fake.printers_table[0].refused = c.refused ? std::set<std::string>{BILL_FORM_NAME} : std::set<std::string>{};
        print(here);
        const auto rows = all_sheets(DB_PATH);
        ASSERT_EQ(rows.size(), c.rows);
        EXPECT_EQ(fake.jobs.size(), c.rows);
        if (rows.empty())
            continue;
        EXPECT_EQ(rows[0].state, c.state);
        EXPECT_EQ(rows[0].code, c.code);
        EXPECT_EQ(rows[0].reason, c.reason);
        const SheetRecord& s = rows[0].sheet;
        EXPECT_EQ(s.draft_id, 12);
        EXPECT_EQ(s.serial, "BD-12");
        EXPECT_EQ(s.printer, "Office");
        EXPECT_EQ(s.paper_name, ASKED_BILL.form_name);
        EXPECT_NEAR(s.paper_width_mm, 179, 1e-3) << "the sheet kept, not the paper asked";
        EXPECT_NEAR(s.paper_height_mm, 121, 1e-3);
        EXPECT_DOUBLE_EQ(s.offset_x_mm, 2);
        EXPECT_DOUBLE_EQ(s.offset_y_mm, -1);
        EXPECT_DOUBLE_EQ(s.calibration_offset_x_mm, 0.5);
        EXPECT_DOUBLE_EQ(s.calibration_scale_y, 1.02);
        EXPECT_EQ(s.layout_path, "/forms/bank.json");
        EXPECT_EQ(s.layout_hash, "85944171f73967e8");
    }
}

TEST_F(PrintJobHistoryTest, TheDefaultPaperIsRecordedWithoutAName)
{
    print(log, std::nullopt);
    const auto rows = all_sheets(DB_PATH);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].sheet.paper_name, "");
    EXPECT_NEAR(rows[0].sheet.paper_width_mm, 203.2, 1e-3);
}

// A sheet that cannot be recorded is not printed: the history never misses
// a bill that went out.
TEST_F(PrintJobHistoryTest, ASheetThatCannotBeRecordedIsNotPrinted)
{
    struct Refusing : SheetLog {
        std::int64_t sheet_sent(const SheetRecord&) override { throw Error("the register is read-only"); }
        void sheet_finished(std::int64_t, SheetState, int, const std::string&) override {}
        void sheet_judged(std::int64_t, SheetState) override {}
    } refusing;
    EXPECT_THROW(print(refusing), Error);
    EXPECT_TRUE(fake.jobs.empty());
}

// A platform whose job never ends: it tells the parent the printer has the
// sheet, then waits to be killed.
class HoldingPlatform final : public PrintPlatform {
public:
    HoldingPlatform(PrintPlatform& inner, int tell_fd) : inner_(inner), tell_fd_(tell_fd) {}
    std::vector<std::string> printers() override { return inner_.printers(); }
    std::optional<std::string> default_printer() override { return inner_.default_printer(); }
    std::vector<PaperSpec> papers(const std::string& p) override { return inner_.papers(p); }
    SheetFound sheet_for(const std::string& p, const std::optional<PaperSpec>& paper) override
    {
        return inner_.sheet_for(p, paper);
    }
    PrintResult print_image(const std::string&, const std::optional<PaperSpec>&, const std::string&, RgbImage,
                            const ImagePlacement&) override
    {
        const char held = 'h';
        (void)!write(tell_fd_, &held, 1);
        for (;;)
            pause();
    }
    PaperAdded add_paper(const std::string& p, const PaperSpec& paper) override { return inner_.add_paper(p, paper); }

private:
    PrintPlatform& inner_;
    int tell_fd_;
};

// The process is killed while the printer holds the job: the next reader
// finds the sheet "sent", never "printed".
TEST_F(PrintJobHistoryTest, AProcessKilledWhileThePrinterHoldsTheJobLeavesSent)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        HoldingPlatform holding(fake, fds[1]);
        set_print_platform(&holding);
        try {
            print(log);
        } catch (...) {
        }
        _exit(3);  // never reached while the job is held
    }
    close(fds[1]);
    char got = 0;
    const bool held = read(fds[0], &got, 1) == 1;
    close(fds[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(held) << "the child never reached the printer";
    ASSERT_TRUE(WIFSIGNALED(status));

    const auto rows = all_sheets(DB_PATH);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].state, SheetState::sent);
    EXPECT_EQ(rows[0].sheet.serial, "BD-12");
}

}  // namespace
}  // namespace bank_draft
