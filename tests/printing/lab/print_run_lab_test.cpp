// A run of bills through the CUPS backend to the lab's printers (see
// tests/support/cups_lab.sh): what arrives, in which order, and where.

#include "printing/lab/lab_files.h"
#include "printing/print_run.h"
#include "support/scoped_language.h"

#include <gtest/gtest.h>
#include <hpdf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace bank_draft {
namespace {

constexpr double LAB_PT_PER_MM = 72 / 25.4;

int lab_px(double mm, int dpi) { return static_cast<int>(std::lround(mm / 25.4 * dpi)); }

// A bill-sized sheet with a 5 mm square in its top-left corner and a block
// 20 mm from the left and 15 mm from the top, `width_mm` wide and 60 mm
// high: each bill of a run its own width.
TempFile block_bill(double width_mm)
{
    TempFile file(".pdf");
    HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
    HPDF_Page page = HPDF_AddPage(pdf);
    const double h = 115 * LAB_PT_PER_MM;
    HPDF_Page_SetWidth(page, static_cast<HPDF_REAL>(175 * LAB_PT_PER_MM));
    HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(h));
    HPDF_Page_SetRGBFill(page, 0, 0, 0);
    HPDF_Page_Rectangle(page, 0, static_cast<HPDF_REAL>(h - 5 * LAB_PT_PER_MM),
                        static_cast<HPDF_REAL>(5 * LAB_PT_PER_MM), static_cast<HPDF_REAL>(5 * LAB_PT_PER_MM));
    HPDF_Page_Rectangle(page, static_cast<HPDF_REAL>(20 * LAB_PT_PER_MM),
                        static_cast<HPDF_REAL>(h - 75 * LAB_PT_PER_MM),
                        static_cast<HPDF_REAL>(width_mm * LAB_PT_PER_MM), static_cast<HPDF_REAL>(60 * LAB_PT_PER_MM));
    HPDF_Page_Fill(page);
    HPDF_SaveToFile(pdf, file.path().c_str());
    HPDF_Free(pdf);
    return file;
}

// Counts what the run reported.
class CountingLog final : public SheetLog {
public:
    std::int64_t sheet_sent(const SheetRecord&) override { return ++sent; }
    void sheet_finished(std::int64_t, SheetState s, int, const std::string&) override
    {
        printed += s == SheetState::printed;
    }
    void sheet_judged(std::int64_t, SheetState) override {}
    std::int64_t sent = 0;
    int printed = 0;
};

class RunLab : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string server = lab_note("server");
        if (server.empty())
            GTEST_SKIP() << "runs under ctest, which starts the lab";
        setenv("CUPS_SERVER", server.c_str(), 1);
    }

    // Three bills S1..S3 with blocks 100, 110 and 120 mm wide, run on
    // `printer`; returns the documents it received, oldest first.
    std::vector<fs::path> run_three(const char* printer, const char* out, RunResult& result, double x = 0, double y = 0)
    {
        const auto before = received(out);
        RunSetup setup;
        setup.printer = printer;
        setup.paper = PaperSpec{BILL_FORM_NAME, mm(175), mm(115)};
        setup.offset_x_mm = x;
        setup.offset_y_mm = y;
        PrintRun run(setup, log);
        RunHooks hooks;
        hooks.compose = [](const RunBill& b) {
            return ComposedBill{block_bill(90.0 + 10.0 * static_cast<double>(b.draft_id)), {}, {}};
        };
        result = run.run({{1, "S1"}, {2, "S2"}, {3, "S3"}}, hooks);
        std::vector<fs::path> docs;
        for (const fs::path& p : received(out))
            if (!before.count(p))
                docs.push_back(p);
        // Named by job number: the order they were sent in.
        std::sort(docs.begin(), docs.end(), [](const fs::path& a, const fs::path& b) {
            return std::make_pair(a.string().size(), a.string()) < std::make_pair(b.string().size(), b.string());
        });
        return docs;
    }

    ScopedLanguage en{"en"};
    CountingLog log;
};

TEST_F(RunLab, ThreeBillsToLabAArriveAsThreeEachAtItsPlace)
{
    RunResult result;
    const std::vector<fs::path> docs = run_three("LabA", "A", result, 10, 7);
    ASSERT_EQ(result.sheets.size(), 3u);
    for (const SheetOutcome& s : result.sheets)
        EXPECT_EQ(s.kind, SheetOutcome::Kind::printed) << s.bill.serial << ": " << s.reason;
    EXPECT_FALSE(result.fallback_height_mm);
    EXPECT_EQ(log.printed, 3);
    ASSERT_EQ(docs.size(), 3u);
    for (std::size_t i = 0; i < docs.size(); ++i) {
        SCOPED_TRACE(docs[i].string());
        const PageInfo info = pdf_info(docs[i]);
        EXPECT_EQ(info.pages, 1);
        EXPECT_DOUBLE_EQ(info.width_pt, 496);
        EXPECT_DOUBLE_EQ(info.height_pt, 325);
        // Bill i: its corner on the offsets, its own block's end, to one
        // device pixel at 600 dpi.
        const Box b = dark_box(docs[i], 600);
        EXPECT_NEAR(b.left, lab_px(10, 600), 1);
        EXPECT_NEAR(b.top, lab_px(7, 600), 1);
        EXPECT_NEAR(b.right, lab_px(10 + 20 + 100 + 10 * static_cast<double>(i), 600), 1);
        EXPECT_NEAR(b.bottom, lab_px(7 + 75, 600), 1);
    }
}

TEST_F(RunLab, ARunToLabCTakesTheFallbackOnceAndPrintsEveryBillOnTheMeasuredHeight)
{
    RunResult result;
    const std::vector<fs::path> docs = run_three("LabC", "C", result);
    ASSERT_TRUE(result.fallback_height_mm);
    EXPECT_EQ(*result.fallback_height_mm, 141);
    for (const SheetOutcome& s : result.sheets)
        EXPECT_EQ(s.kind, SheetOutcome::Kind::printed) << s.bill.serial << ": " << s.reason;
    EXPECT_EQ(log.sent, 3) << "no sheet sent on the paper the queue does not keep";
    ASSERT_EQ(docs.size(), 3u);
    for (std::size_t i = 0; i < docs.size(); ++i) {
        SCOPED_TRACE(docs[i].string());
        const PageInfo info = pdf_info(docs[i]);
        EXPECT_DOUBLE_EQ(info.width_pt, 496);
        EXPECT_DOUBLE_EQ(info.height_pt, 399);  // 141 mm
        const Box b = dark_box(docs[i], 406);
        EXPECT_NEAR(b.left, 0, 1);  // content at the top-left corner
        EXPECT_NEAR(b.top, 0, 1);
        EXPECT_NEAR(b.right, lab_px(20 + 100 + 10 * static_cast<double>(i), 406), 1);
    }
}

}  // namespace
}  // namespace bank_draft
