// A run of bills on the fake printer: the order, what each bill came to, the
// user's answer on a failed sheet, cancel between sheets, the paper fallback
// taken once, a reprint of exactly the spoiled ones, and what the log saw.

#include "printing/print_run.h"

#include "errors.h"
#include "printing/print_fallback.h"
#include "settings.h"
#include "support/fake_print_platform.h"
#include "translations.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>

namespace bank_draft {
namespace {

using testing::failure;
using testing::FakePrinter;
using testing::FakePrintPlatform;
using testing::printable_mm;

using Kind = SheetOutcome::Kind;

const PaperSpec RUN_PAPER{BILL_FORM_NAME, mm(175), mm(115)};
const PrintResult PRINTED{PrintResult::Kind::printed, JobState::printed, {}};
const PrintResult JAMMED{PrintResult::Kind::failed, JobState::printed, {1288, "paper jam (1288)"}};

// Remembers every call, and each sheet's state, as a register would.
class RecordingLog final : public SheetLog {
public:
    std::int64_t sheet_sent(const SheetRecord& sheet) override
    {
        sent.push_back(sheet);
        events.push_back("sent " + sheet.serial);
        state[sent.size()] = SheetState::sent;
        return static_cast<std::int64_t>(sent.size());
    }
    void sheet_finished(std::int64_t id, SheetState s, int code, const std::string& reason) override
    {
        events.push_back((s == SheetState::printed ? "printed " : "failed ") + sent.at(id - 1).serial +
                         (code ? " " + std::to_string(code) + " " + reason : ""));
        state[id] = s;
    }
    void sheet_judged(std::int64_t id, SheetState s) override
    {
        events.push_back((s == SheetState::good ? "good " : "spoiled ") + sent.at(id - 1).serial);
        state[id] = s;
    }
    std::vector<SheetRecord> sent;
    std::vector<std::string> events;
    std::map<std::int64_t, SheetState> state;
};

// Printer P, the bill paper, the offsets and calibration given.
RunSetup on_p(double x = 0, double y = 0, std::optional<PrinterCalibration> calibration = std::nullopt)
{
    RunSetup s;
    s.printer = "P";
    s.paper = RUN_PAPER;
    s.offset_x_mm = x;
    s.offset_y_mm = y;
    s.calibration = calibration;
    return s;
}

std::vector<RunBill> bills(int n)
{
    std::vector<RunBill> v;
    for (int i = 1; i <= n; ++i)
        v.push_back({100 + i, "S" + std::to_string(i)});
    return v;
}

std::vector<Kind> kinds(const RunResult& r)
{
    std::vector<Kind> v;
    for (const SheetOutcome& s : r.sheets)
        v.push_back(s.kind);
    return v;
}

class PrintRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        apply_language("en");
        FakePrinter p("P");
        p.sheet_by_paper[{1750, 1150}] = printable_mm(170, 110);
        fake.printers_table = {p};
        fake.keep_pixels = false;
    }
    void TearDown() override { apply_language(saved_); }

    FakePrinter& printer() { return fake.printers_table[0]; }

    // The hooks of a run on the fake: each bill composed into an empty file
    // (its path kept), a small raster, the answers given in turn on errors.
    RunHooks hooks(PrintRun& run)
    {
        RunHooks h;
        h.compose = [this](const RunBill& b) {
            composed.push_back(b.serial);
            ComposedBill c{TempFile(".pdf"), "/layouts/" + b.serial + ".json", "hash-" + b.serial};
            files.push_back(c.pdf.path());
            return c;
        };
        h.print = [&run](const std::string& path, const std::optional<PaperSpec>& paper) {
            const PrintRequest request{path, run.setup().printer, paper, run.setup().job_name, run.placement()};
            return run_print_job(request, [](const std::string&, int) {
                RgbImage img;
                img.width = 2;
                img.height = 1;
                img.stride = 6;
                img.pixels.assign(6, 0);
                return img;
            });
        };
        h.on_error = [this](const SheetOutcome& s, std::size_t i, std::size_t total) {
            asked.push_back(s.bill.serial + " " + std::to_string(i + 1) + "/" + std::to_string(total) + ": " + s.reason);
            if (answers.empty())
                return RunChoice::stop;
            const RunChoice c = answers.front();
            answers.pop_front();
            return c;
        };
        h.on_sheet = [this](std::size_t i, std::size_t total, const RunBill& b) {
            progress.push_back(std::to_string(i + 1) + "/" + std::to_string(total) + " " + b.serial);
        };
        return h;
    }

    FakePrintPlatform fake;
    RecordingLog log;
    std::deque<RunChoice> answers;
    std::vector<std::string> asked, progress, composed, files;
    std::string saved_ = LANG;
};

TEST_F(PrintRunTest, EveryBillGoesOutInOrderOneSheetEachAndTheLogSeesEachBeforeAndAfter)
{
    const RunSetup setup = on_p(2.0, -1.0, PrinterCalibration{0.5, 0.25, 1.01, 0.99});
    PrintRun run(setup, log);
    const RunResult r = run.run(bills(3), hooks(run));

    EXPECT_EQ(kinds(r), (std::vector<Kind>{Kind::printed, Kind::printed, Kind::printed}));
    EXPECT_FALSE(r.cancelled);
    EXPECT_FALSE(r.fallback_height_mm);
    EXPECT_EQ(progress, (std::vector<std::string>{"1/3 S1", "2/3 S2", "3/3 S3"}));
    ASSERT_EQ(fake.jobs.size(), 3u);
    for (const auto& job : fake.jobs) {
        EXPECT_EQ(job.paper, RUN_PAPER);
        EXPECT_EQ(job.at, bill_on_sheet(corrected_placement(2.0, -1.0, setup.calibration)));
    }
    EXPECT_EQ(log.events, (std::vector<std::string>{"sent S1", "printed S1", "sent S2", "printed S2", "sent S3",
                                                    "printed S3"}));
    const SheetRecord& first = log.sent.at(0);
    EXPECT_EQ(first.draft_id, 101);
    EXPECT_EQ(first.printer, "P");
    EXPECT_EQ(first.paper_name, BILL_FORM_NAME);
    EXPECT_DOUBLE_EQ(first.paper_width_mm, 175);
    EXPECT_DOUBLE_EQ(first.paper_height_mm, 115);
    EXPECT_DOUBLE_EQ(first.offset_x_mm, 2.0);
    EXPECT_DOUBLE_EQ(first.offset_y_mm, -1.0);
    EXPECT_DOUBLE_EQ(first.calibration_offset_x_mm, 0.5);
    EXPECT_DOUBLE_EQ(first.calibration_scale_y, 0.99);
    EXPECT_EQ(first.layout_path, "/layouts/S1.json");
    EXPECT_EQ(first.layout_hash, "hash-S1");
    EXPECT_EQ(r.sheets[2].sheet_id, 3);
    for (const std::string& f : files)
        EXPECT_FALSE(std::filesystem::exists(f)) << "nothing held per bill: " << f;
}

// The second of four bills jams; what the user answers decides the rest.
TEST_F(PrintRunTest, AFailureInTheMiddlePausesAndTheAnswerDecides)
{
    struct Case {
        const char* name;
        std::deque<PrintResult> jobs;
        std::deque<RunChoice> answers;
        std::vector<Kind> kinds;
        std::vector<std::string> events;
        std::size_t jobs_sent;
    };
    const Case cases[] = {
        {"retry succeeds", {PRINTED, JAMMED}, {RunChoice::retry},
         {Kind::printed, Kind::printed, Kind::printed, Kind::printed},
         {"sent S1", "printed S1", "sent S2", "failed S2 1288 paper jam (1288)", "sent S2", "printed S2", "sent S3",
          "printed S3", "sent S4", "printed S4"},
         5},
        {"skip", {PRINTED, JAMMED}, {RunChoice::skip}, {Kind::printed, Kind::failed, Kind::printed, Kind::printed},
         {"sent S1", "printed S1", "sent S2", "failed S2 1288 paper jam (1288)", "sent S3", "printed S3", "sent S4",
          "printed S4"},
         4},
        {"stop", {PRINTED, JAMMED}, {RunChoice::stop},
         {Kind::printed, Kind::failed, Kind::not_printed, Kind::not_printed},
         {"sent S1", "printed S1", "sent S2", "failed S2 1288 paper jam (1288)"}, 2},
        {"retry fails again, then stop", {PRINTED, JAMMED, JAMMED}, {RunChoice::retry, RunChoice::stop},
         {Kind::printed, Kind::failed, Kind::not_printed, Kind::not_printed},
         {"sent S1", "printed S1", "sent S2", "failed S2 1288 paper jam (1288)", "sent S2",
          "failed S2 1288 paper jam (1288)"},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.jobs.clear();
        log = RecordingLog();
        asked.clear();
        printer().next_jobs = c.jobs;
        answers = c.answers;
        PrintRun run(on_p(), log);
        const RunResult r = run.run(bills(4), hooks(run));
        EXPECT_EQ(kinds(r), c.kinds);
        EXPECT_EQ(log.events, c.events);
        EXPECT_EQ(fake.jobs.size(), c.jobs_sent);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked[0], "S2 2/4: paper jam (1288)");
        if (r.sheets[1].kind == Kind::failed) {
            EXPECT_EQ(r.sheets[1].code, 1288);
            EXPECT_EQ(r.sheets[1].reason, "paper jam (1288)");
        }
    }
}

// A job the spooler holds is neither printed nor failed: its sheet stays
// "sent" in the log, the run pauses, and the reason says not to print it again.
TEST_F(PrintRunTest, AHeldJobStaysSentAndPausesTheRun)
{
    printer().next_jobs = {{PrintResult::Kind::pending, JobState::paused, {}}};
    answers = {RunChoice::skip};
    PrintRun run(on_p(), log);
    const RunResult r = run.run(bills(2), hooks(run));
    EXPECT_EQ(kinds(r), (std::vector<Kind>{Kind::pending, Kind::printed}));
    EXPECT_EQ(r.sheets[0].reason, pending_text("P", JobState::paused));
    EXPECT_EQ(log.state.at(1), SheetState::sent);
    EXPECT_EQ(log.state.at(2), SheetState::printed);
}

// Cancel is read between sheets: the sheet in progress ends, none follows.
TEST_F(PrintRunTest, CancelStopsAfterTheSheetInProgress)
{
    std::atomic<bool> cancel{false};
    PrintRun run(on_p(), log);
    RunHooks h = hooks(run);
    h.cancel = &cancel;
    const auto print = h.print;
    h.print = [&](const std::string& path, const std::optional<PaperSpec>& paper) {
        if (fake.jobs.size() == 1)
            cancel = true;  // pressed while the second sheet prints
        return print(path, paper);
    };
    const RunResult r = run.run(bills(4), h);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(kinds(r), (std::vector<Kind>{Kind::printed, Kind::printed, Kind::not_printed, Kind::not_printed}));
    EXPECT_EQ(fake.jobs.size(), 2u);
    EXPECT_EQ(composed, (std::vector<std::string>{"S1", "S2"})) << "nothing composed after the cancel";
}

// A bill that cannot be composed fails alone; the printer is not asked.
TEST_F(PrintRunTest, ABillThatCannotBeComposedFailsAloneWithoutAPause)
{
    PrintRun run(on_p(), log);
    RunHooks h = hooks(run);
    const auto compose = h.compose;
    h.compose = [&](const RunBill& b) {
        if (b.serial == "S2")
            throw Error("no font has these characters");
        return compose(b);
    };
    const RunResult r = run.run(bills(3), h);
    EXPECT_EQ(kinds(r), (std::vector<Kind>{Kind::printed, Kind::failed, Kind::printed}));
    EXPECT_EQ(r.sheets[1].reason, "no font has these characters");
    EXPECT_EQ(r.sheets[1].sheet_id, 0) << "no sheet went out";
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(log.sent.size(), 2u);
}

// A printer that does not keep the bill paper: the smallest height is
// searched once, and every bill, reprints too, goes on it.
TEST_F(PrintRunTest, ThePaperFallbackIsTakenOnceForTheRunAndItsReprints)
{
    printer().sheet_by_paper.clear();
    for (int h = 141; h <= 500; ++h)
        printer().sheet_by_paper[{1750, h * 10}] = printable_mm(170, h - 10);
    PrintRun run(on_p(), log);
    const RunResult r = run.run(bills(3), hooks(run));
    EXPECT_EQ(kinds(r), (std::vector<Kind>{Kind::printed, Kind::printed, Kind::printed}));
    ASSERT_TRUE(r.fallback_height_mm);
    EXPECT_EQ(*r.fallback_height_mm, 141);
    const std::size_t asked_in_run = fake.sheets_asked.size();
    const PaperSpec fallback{"Custom", mm(175), mm(141)};
    ASSERT_EQ(fake.jobs.size(), 3u);
    for (const auto& job : fake.jobs)
        EXPECT_EQ(job.paper, fallback);
    EXPECT_EQ(log.sent.at(2).paper_name, "Custom");
    EXPECT_DOUBLE_EQ(log.sent.at(2).paper_height_mm, 141);

    run.run({r.sheets[1].bill}, hooks(run));
    ASSERT_EQ(fake.jobs.size(), 4u);
    EXPECT_EQ(fake.jobs[3].paper, fallback);
    // The search ran once: each later job asks only its own sheet.
    EXPECT_EQ(fake.sheets_asked.size(), asked_in_run + 1);
}

TEST_F(PrintRunTest, APrinterWithNoPaperItTakesFailsTheFirstBillAndPrintsNothing)
{
    printer().sheet_by_paper.clear();
    printer().default_sheet = printable_mm(203, 290, 0, 0);  // tells no resolution: nothing to measure
    PrintRun run(on_p(), log);
    const RunResult r = run.run(bills(3), hooks(run));
    EXPECT_EQ(kinds(r), (std::vector<Kind>{Kind::failed, Kind::not_printed, Kind::not_printed}));
    EXPECT_EQ(r.sheets[0].reason, t("print_fallback_unsupported"));
    EXPECT_TRUE(fake.jobs.empty());
    EXPECT_TRUE(log.sent.empty());
}

// The user ticks the second and fourth sheets spoiled: they are judged so,
// the others good, and exactly those two print again on the same printer,
// paper and placement.
TEST_F(PrintRunTest, AReprintPrintsExactlyTheSpoiledOnesAgain)
{
    const RunSetup setup = on_p(1.5, 2.5);
    PrintRun run(setup, log);
    const RunResult first = run.run(bills(4), hooks(run));
    ASSERT_EQ(fake.jobs.size(), 4u);
    const std::vector<SheetOutcome> spoiled{first.sheets[1], first.sheets[3]};
    const std::vector<SheetOutcome> good{first.sheets[0], first.sheets[2]};
    run.judge(spoiled, SheetState::spoiled);
    run.judge(good, SheetState::good);

    log.events.clear();
    const RunResult again = run.run({spoiled[0].bill, spoiled[1].bill}, hooks(run));
    EXPECT_EQ(kinds(again), (std::vector<Kind>{Kind::printed, Kind::printed}));
    ASSERT_EQ(fake.jobs.size(), 6u);
    EXPECT_EQ(fake.jobs[4].at, fake.jobs[0].at);
    EXPECT_EQ(fake.jobs[5].paper, RUN_PAPER);
    EXPECT_EQ(log.events, (std::vector<std::string>{"sent S2", "printed S2", "sent S4", "printed S4"}));
    EXPECT_EQ(log.state.at(1), SheetState::good);
    EXPECT_EQ(log.state.at(2), SheetState::spoiled);
    EXPECT_EQ(log.state.at(4), SheetState::spoiled);
    EXPECT_EQ(log.state.at(5), SheetState::printed);
    EXPECT_EQ(log.sent.at(4).draft_id, 102);
}

// Only printed sheets are judged: a failed one has nothing to judge.
TEST_F(PrintRunTest, JudgingLeavesFailedAndUnsentSheetsAlone)
{
    printer().next_jobs = {JAMMED};
    answers = {RunChoice::stop};
    PrintRun run(on_p(), log);
    const RunResult r = run.run(bills(2), hooks(run));
    log.events.clear();
    run.judge(r.sheets, SheetState::good);
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(log.state.at(1), SheetState::failed);
}

}  // namespace
}  // namespace bank_draft
