/*
 * Runs print_pdf_or_fallback() with scripted job outcomes and checks the message box, the papers
 * tried and what becomes of the PDF. A clamped first outcome makes the command probe the printer
 * for its smallest honoured height and send the same file again on 175 mm by that height. The fake
 * printer answers that probe, while the job's answers come from the queue given to run().
 */
#include "printing/print_fallback.h"

#include "printing/print_job.h"
#include "settings.h"
#include "support/fake_print_platform.h"
#include "translations.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

namespace bank_draft {
namespace {

using testing::failure;
using testing::FakePrinter;
using testing::FakePrintPlatform;
using testing::printable_mm;

using Box = PrintReport::Box;

class PrintFallback : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected texts are written out in English, so the language is fixed here and put
        // back in TearDown().
        apply_language("en");
        FakePrinter p("P");
        p.default_sheet = printable_mm(200, 287);
        for (int h = 141; h <= 500; ++h)
            p.sheet_by_paper[{1750, h * 10}] = printable_mm(170, h - 10);
        fake.printers_table = {p};
    }
    void TearDown() override { apply_language(saved_); }

    // Runs the command with the job answering `outcomes` in turn.
    PrintReport run(std::deque<PrintOutcome> outcomes, std::optional<PaperSpec> paper = BILL)
    {
        TempFile pdf(".pdf");
        // Noted before the move: the command then owns the file and either deletes it or hands it
        // back in the report's `kept`, and file_exists() still needs the name.
        path = pdf.path();
        return print_pdf_or_fallback(std::move(pdf), "P", paper,
                                     [&](const std::string& file, const std::string& printer,
                                         const std::optional<PaperSpec>& p) {
                                         EXPECT_EQ(file, path);
                                         EXPECT_EQ(printer, "P");
                                         papers.push_back(p);
                                         // Nothing checks for an empty queue, so a test must give
                                         // one outcome for each job it expects.
                                         PrintOutcome o = outcomes.front();
                                         outcomes.pop_front();
                                         return o;
                                     });
    }
    bool file_exists() const { return std::filesystem::exists(path); }

    static inline const PaperSpec BILL{BILL_FORM_NAME, mm(175), mm(115)};
    FakePrintPlatform fake;
    std::string path;
    std::vector<std::optional<PaperSpec>> papers;
    // Initialised when the fixture is built, before SetUp() switches to English, so it holds the
    // language that was set until then.
    std::string saved_ = LANG;
};

TEST_F(PrintFallback, EachOutcomeGivesItsBoxAndDecidesTheFileFate)
{
    struct Case {
        const char* name;
        std::deque<PrintOutcome> outcomes;
        bool probe_fails;
        Box box;
        std::string title;
        std::string text;
        bool file_kept;  // until the message has been shown
    };
    // The first two cases fix the rounding of the size in the message, with ties going to the even
    // number: 170.5 gives 170, 171.5 gives 172 and 109.5 gives 110. After a fallback the message
    // names the paper, 175 x 141 mm, and not the printable 170 x 131 mm of the outcome. The file
    // is kept only when the first job fails; a failed fallback does not keep it.
    const Case cases[] = {
        {"printed", {PrintOutcome::printed(170.5, 110.07)}, false, Box::information, "Print",
         "Printed successfully on P (170 x 110 mm).", false},
        {"printed, halves to even", {PrintOutcome::printed(171.5, 109.5)}, false, Box::information, "Print",
         "Printed successfully on P (172 x 110 mm).", false},
        // A failure tells what the system said of it.
        {"failed", {PrintOutcome::failed(failure(5, "access denied (5)"))}, false, Box::error, "Error",
         "Printing failed.\naccess denied (5)", true},
        {"queue not accepting jobs", {PrintOutcome::failed(failure(1286, "the queue is not accepting jobs (1286)"))},
         false, Box::error, "Error", "Printing failed.\nthe queue is not accepting jobs (1286)", true},
        // Sent but not printed: never reported as printed; the job holds the bill.
        {"paused", {PrintOutcome::pending(JobState::paused)}, false, Box::warning, "Print",
         "Sent to P; the printer has not printed it yet: it is paused.\n"
         "The bill prints once its queue is resumed; do not print it again unless you cancel that job.",
         false},
        {"stopped", {PrintOutcome::pending(JobState::stopped)}, false, Box::warning, "Print",
         "Sent to P; the printer has not printed it yet: it is stopped.\n"
         "The bill prints once the printer is back; do not print it again unless you cancel that job.",
         false},
        {"gone", {PrintOutcome::pending(JobState::gone)}, false, Box::warning, "Print",
         "Sent to P; the printer has not printed it yet: it is gone.\n"
         "Check whether the bill came out before printing it again.",
         false},
        {"still waiting", {PrintOutcome::pending(JobState::waiting)}, false, Box::warning, "Print",
         "Sent to P; the printer has not printed it yet: it is still waiting in the queue.\n"
         "Check whether the bill came out before printing it again.",
         false},
        {"fallback paused", {PrintOutcome::clamped(), PrintOutcome::pending(JobState::paused)}, false, Box::warning,
         "Print",
         "Sent to P; the printer has not printed it yet: it is paused.\n"
         "The bill prints once its queue is resumed; do not print it again unless you cancel that job.",
         false},
        {"fallback printed", {PrintOutcome::clamped(), PrintOutcome::printed(170, 131)}, false, Box::information,
         "Print",
         "Printed on P (175 x 141 mm), content at the top.\n\nNote: this printer cannot feed the 175 x 115 mm form, "
         "so the height was extended to the printer's minimum.",
         false},
        {"fallback clamped", {PrintOutcome::clamped(), PrintOutcome::clamped()}, false, Box::error, "Error",
         "This printer cannot feed the 175 x 115 mm form. The fallback size 175 x 141 mm was also rejected "
         "(FORM_CLAMPED).",
         false},
        {"fallback failed",
         {PrintOutcome::clamped(), PrintOutcome::failed(failure(87, "the printer refused the job's settings (87)"))},
         false, Box::error, "Error",
         "This printer cannot feed the 175 x 115 mm form. The fallback size 175 x 141 mm was also rejected (the "
         "printer refused the job's settings (87)).",
         false},
        {"default paper not measurable", {PrintOutcome::clamped()}, true, Box::error, "Error",
         "This printer cannot feed the 175 x 115 mm form and does not support custom paper sizes.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A platform for each case with its own copy of the printers, so that making one
        // unreachable does not carry over to the next case. It has to be the one that answers the
        // probe while it lives, since only its table is changed.
        FakePrintPlatform own;
        own.printers_table = fake.printers_table;
        if (c.probe_fails)
            own.printers_table[0].unreachable = failure(5);
        // The fixture is shared by all cases, so the papers of the case before are dropped first.
        papers.clear();
        PrintReport report = run(c.outcomes);
        EXPECT_EQ(report.box, c.box);
        EXPECT_EQ(report.title, c.title);
        EXPECT_EQ(report.text, c.text);
        EXPECT_EQ(report.kept.has_value(), c.file_kept);
        EXPECT_EQ(file_exists(), c.file_kept);
        // The report owns a kept file, so clearing `kept` deletes it; after this the file is gone
        // in every case.
        report.kept.reset();
        EXPECT_FALSE(file_exists());
        // One job for each outcome: a fallback adds a second, but if the default paper cannot be
        // measured no second job is sent.
        EXPECT_EQ(papers.size(), c.outcomes.size());
    }
}

TEST_F(PrintFallback, TheFallbackPaperIs175MmByTheSmallestHonouredHeight)
{
    run({PrintOutcome::clamped(), PrintOutcome::printed(170, 131)});
    ASSERT_EQ(papers.size(), 2u);
    EXPECT_EQ(papers[0], BILL);
    // The width stays at the bill's 175 mm and only the height gives way, to the lowest one that
    // SetUp() lets the printer keep.
    EXPECT_EQ(papers[1], (PaperSpec{"Custom", mm(175), mm(141)}));
}

TEST_F(PrintFallback, APrinterHonouringNoHeightUpTo500MmIsUnsupported)
{
    // Without sizes of their own all heights print like the default paper, so the search finds
    // none. The single outcome also shows that no second job runs, as it would find the queue
    // empty.
    fake.printers_table[0].sheet_by_paper.clear();
    const PrintReport report = run({PrintOutcome::clamped()});
    EXPECT_EQ(report.text, t("print_fallback_unsupported"));
    EXPECT_FALSE(file_exists());
}

}  // namespace
}  // namespace bank_draft
