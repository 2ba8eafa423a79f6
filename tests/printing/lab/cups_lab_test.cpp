// The CUPS backend against the lab's three virtual printers (see
// tests/support/cups_lab.sh): what they list, and what they receive.

#include "printing/calibration.h"
#include "printing/cups/cups_job.h"
#include "printing/cups/cups_queue.h"
#include "printing/cups/sheet_pdf.h"
#include "printing/paper_choice.h"
#include "printing/lab/lab_files.h"
#include "printing/print_job.h"
#include "printing/print_platform.h"
#include "render/calibration_page.h"
#include "render/raster.h"
#include "render/temp_file.h"
#include "support/scoped_language.h"

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <hpdf.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace bank_draft {
namespace {

namespace fs = std::filesystem;

constexpr double PT_PER_MM = 72 / 25.4;

// A bill-sized test sheet: a 5 mm square in its top-left corner, and a
// 100 x 60 mm block 20 mm from the left and 15 mm from the top.
TempFile test_bill()
{
    TempFile file(".pdf");
    HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
    HPDF_Page page = HPDF_AddPage(pdf);
    const double h = 115 * PT_PER_MM;
    HPDF_Page_SetWidth(page, static_cast<HPDF_REAL>(175 * PT_PER_MM));
    HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(h));
    HPDF_Page_SetRGBFill(page, 0, 0, 0);
    HPDF_Page_Rectangle(page, 0, static_cast<HPDF_REAL>(h - 5 * PT_PER_MM), static_cast<HPDF_REAL>(5 * PT_PER_MM),
                        static_cast<HPDF_REAL>(5 * PT_PER_MM));
    HPDF_Page_Rectangle(page, static_cast<HPDF_REAL>(20 * PT_PER_MM), static_cast<HPDF_REAL>(h - 75 * PT_PER_MM),
                        static_cast<HPDF_REAL>(100 * PT_PER_MM), static_cast<HPDF_REAL>(60 * PT_PER_MM));
    HPDF_Page_Fill(page);
    HPDF_SaveToFile(pdf, file.path().c_str());
    HPDF_Free(pdf);
    return file;
}

// A PWG raster page as a raster-only printer receives it: its header, and
// the box of its dark pixels.
struct PwgPage {
    int dpi_x = 0, dpi_y = 0;
    int width_pt = 0, height_pt = 0;
    Box dark;
};
std::uint32_t be32(const std::string& s, std::size_t at)
{
    return (std::uint32_t(std::uint8_t(s[at])) << 24) | (std::uint32_t(std::uint8_t(s[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(s[at + 2])) << 8) | std::uint8_t(s[at + 3]);
}
PwgPage read_pwg(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PwgPage page;
    if (s.size() < 4 + 1796 || s.compare(0, 4, "RaS2") != 0)
        return page;
    const std::size_t h = 4;  // the header follows the sync word
    page.dpi_x = static_cast<int>(be32(s, h + 276));
    page.dpi_y = static_cast<int>(be32(s, h + 280));
    page.width_pt = static_cast<int>(be32(s, h + 352));
    page.height_pt = static_cast<int>(be32(s, h + 356));
    const int width = static_cast<int>(be32(s, h + 372));
    const int height = static_cast<int>(be32(s, h + 376));
    const int bits = static_cast<int>(be32(s, h + 388));
    const std::size_t line_bytes = be32(s, h + 392);
    const std::size_t unit = static_cast<std::size_t>(std::max(1, bits / 8));
    // Lines: a repeat count, then runs of repeated or literal pixels.
    std::size_t at = h + 1796;
    std::vector<std::uint8_t> line(line_bytes);
    const auto dark_at = [&](int x) { return bits == 1 ? (line[x / 8] >> (7 - x % 8)) & 1 : line[x * unit] < 128; };
    for (int y = 0; y < height && at < s.size();) {
        const int repeat = std::uint8_t(s[at++]) + 1;
        for (std::size_t filled = 0; filled < line_bytes && at < s.size();) {
            const int n = std::uint8_t(s[at++]);
            if (n <= 127) {
                for (int k = 0; k <= n && filled < line_bytes; ++k, filled += unit)
                    std::copy_n(s.begin() + static_cast<long>(at), unit, line.begin() + static_cast<long>(filled));
                at += unit;
            } else {
                const std::size_t bytes = std::min<std::size_t>((257 - n) * unit, line_bytes - filled);
                std::copy_n(s.begin() + static_cast<long>(at), bytes, line.begin() + static_cast<long>(filled));
                at += bytes;
                filled += bytes;
            }
        }
        for (int x = 0; x < width; ++x)
            if (dark_at(x)) {
                page.dark.left = std::min(page.dark.left, x);
                page.dark.right = std::max(page.dark.right, x + 1);
                page.dark.top = std::min(page.dark.top, y);
                page.dark.bottom = std::max(page.dark.bottom, y + repeat);
            }
        y += repeat;
    }
    return page;
}

int px(double mm, int dpi) { return static_cast<int>(std::lround(mm / 25.4 * dpi)); }

class CupsLab : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string server = lab_note("server");
        if (server.empty())
            GTEST_SKIP() << "runs under ctest, which starts the lab";
        setenv("CUPS_SERVER", server.c_str(), 1);
        apply_language("en");
    }
    ScopedLanguage en{"en"};
};

const PaperSpec BILL{BILL_FORM_NAME, 175000, 115000};

// A bill printed as the print command prints it: at the offsets, as the
// printer's calibration (if any) corrects them.
PrintOutcome print_bill(const std::string& path, const std::string& printer, const std::optional<PaperSpec>& paper,
                        double offset_x = 0, double offset_y = 0,
                        const std::optional<PrinterCalibration>& calibration = std::nullopt)
{
    return print_pdf_at(path, printer, paper, BILL_JOB_NAME, corrected_placement(offset_x, offset_y, calibration));
}

TEST_F(CupsLab, QueuesTheirPapersAndTheDefault)
{
    PrintPlatform& printers = print_platform();
    EXPECT_EQ(printers.printers(), (std::vector<std::string>{"LabA", "LabB", "LabC"}));
    EXPECT_EQ(printers.default_printer(), "LabA");
    const PaperSpec a4{"A4", 210000, 297000};
    const PaperSpec letter{"Letter", 215900, 279400};
    EXPECT_EQ(printers.papers("LabA"), (std::vector<PaperSpec>{{"A5", 148000, 210000}, a4, letter}));
    EXPECT_EQ(printers.papers("LabB"), (std::vector<PaperSpec>{a4, letter}));
    EXPECT_EQ(printers.papers("LabC"), (std::vector<PaperSpec>{a4, letter}));
    EXPECT_TRUE(printers.papers("NoSuchQueue").empty());
}

TEST_F(CupsLab, BillArrivesAtTrueSizeWhereThePlacementPutsIt)
{
    const TempFile bill = test_bill();
    const auto before = received("A");
    const PrintOutcome out = print_bill(bill.path(), "LabA", BILL, 10, 7);
    ASSERT_EQ(out.kind, PrintOutcome::Kind::printed) << out.failure.words;
    // The sheet less the margins of 3 + 4 and 5 + 6 mm.
    EXPECT_NEAR(out.width_mm, 174.98 - 7, 0.05);
    EXPECT_NEAR(out.height_mm, 114.66 - 11, 0.05);

    const fs::path doc = new_document("A", before);
    ASSERT_FALSE(doc.empty());
    const PageInfo info = pdf_info(doc);
    EXPECT_EQ(info.pages, 1);
    EXPECT_DOUBLE_EQ(info.width_pt, 496);  // 175 x 115 mm in whole points
    EXPECT_DOUBLE_EQ(info.height_pt, 325);

    // At the printer's 600 dpi: the image's corner on the offsets, the block
    // at its place in the bill, to one device pixel.
    const Box b = dark_box(doc, 600);
    EXPECT_NEAR(b.left, px(10, 600), 1);
    EXPECT_NEAR(b.top, px(7, 600), 1);
    EXPECT_NEAR(b.right, px(10 + 120, 600), 1);
    EXPECT_NEAR(b.bottom, px(7 + 75, 600), 1);
}

// A layout's own sheet of 200 x 105 mm: its form asked of the queue and the
// page placed at that size, so that a mark 15 mm past the bill's 175 mm
// arrives where the layout put it.
TEST_F(CupsLab, AFormOfAnotherSizeArrivesAtThatSize)
{
    const SheetSize sheet{200, 105};
    TempFile file(".pdf");
    {
        HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
        HPDF_Page page = HPDF_AddPage(pdf);
        const double h = 105 * PT_PER_MM;
        HPDF_Page_SetWidth(page, static_cast<HPDF_REAL>(200 * PT_PER_MM));
        HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(h));
        HPDF_Page_SetRGBFill(page, 0, 0, 0);
        // 150 to 190 mm from the left, 60 to 95 mm from the top.
        HPDF_Page_Rectangle(page, static_cast<HPDF_REAL>(150 * PT_PER_MM), static_cast<HPDF_REAL>(h - 95 * PT_PER_MM),
                            static_cast<HPDF_REAL>(40 * PT_PER_MM), static_cast<HPDF_REAL>(35 * PT_PER_MM));
        HPDF_Page_Fill(page);
        HPDF_SaveToFile(pdf, file.path().c_str());
        HPDF_Free(pdf);
    }
    SheetPlacement at;
    at.page = sheet;
    const auto before = received("A");
    const PrintOutcome out = print_pdf_at(file.path(), "LabA", bill_paper(sheet), BILL_JOB_NAME, at);
    ASSERT_EQ(out.kind, PrintOutcome::Kind::printed) << out.failure.words;
    // The sheet in the queue's whole points less the margins of 3 + 4 and 5 + 6 mm.
    EXPECT_NEAR(out.width_mm, 200 - 7, 0.5);
    EXPECT_NEAR(out.height_mm, 105 - 11, 0.5);

    const fs::path doc = new_document("A", before);
    ASSERT_FALSE(doc.empty());
    const PageInfo info = pdf_info(doc);
    EXPECT_NEAR(info.width_pt, 200 * PT_PER_MM, 1);
    EXPECT_NEAR(info.height_pt, 105 * PT_PER_MM, 1);
    const Box b = dark_box(doc, 600);
    EXPECT_NEAR(b.left, px(150, 600), 1);
    EXPECT_NEAR(b.right, px(190, 600), 1);
    EXPECT_NEAR(b.top, px(60, 600), 1);
    EXPECT_NEAR(b.bottom, px(95, 600), 1);
}

// The centre of the dark run across `line` (a row when `across_x`, else a
// column) between `from` and `to`, in pixels; -1 when there is none.
double run_centre(const RgbImage& img, bool across_x, int line, int from, int to)
{
    int first = -1, last = -1;
    for (int i = from; i < to; ++i) {
        const unsigned char* p = across_x ? img.row(line) + 3 * i : img.row(i) + 3 * line;
        if (p[0] < 128) {
            first = first < 0 ? i : first;
            last = i;
        }
    }
    return first < 0 ? -1 : (first + last + 1) / 2.0;
}

TEST_F(CupsLab, CalibrationPageArrivesAtTrueSizeWithoutOffsetOrCalibration)
{
    const TempFile page = compose_calibration_page(std::nullopt);
    const auto before = received("A");
    const PrintOutcome out = print_pdf_at(page.path(), "LabA", BILL, CALIBRATION_JOB_NAME, {});
    ASSERT_EQ(out.kind, PrintOutcome::Kind::printed) << out.failure.words;
    const fs::path doc = new_document("A", before);
    ASSERT_FALSE(doc.empty());
    // Each cross's arms cross where the page puts them, measured from the
    // sheet's corner, to one device pixel at 600 dpi.
    const RgbImage img = render_pdf_page(doc.string(), 600);
    for (const SheetPoint& c : CALIBRATION_CROSSES) {
        SCOPED_TRACE(c.x_mm);
        const int x = px(c.x_mm, 600), y = px(c.y_mm, 600), reach = px(2, 600);
        EXPECT_NEAR(run_centre(img, true, y + px(3, 600), x - reach, x + reach), c.x_mm / 25.4 * 600, 1);
        EXPECT_NEAR(run_centre(img, false, x - px(3, 600), y - reach, y + reach), c.y_mm / 25.4 * 600, 1);
    }
}

TEST_F(CupsLab, APrintCalibratedOnePercentLargerArrivesOnePercentLarger)
{
    const TempFile bill = test_bill();
    const auto before = received("A");
    const PrintOutcome out = print_bill(bill.path(), "LabA", BILL, 10, 7, PrinterCalibration{0.0, 0.0, 1.01, 1.01});
    ASSERT_EQ(out.kind, PrintOutcome::Kind::printed) << out.failure.words;
    const fs::path doc = new_document("A", before);
    ASSERT_FALSE(doc.empty());
    // The corner square and the block, from 10 x 7 mm on paper to 20 + 100 x
    // 15 + 60 mm into the bill, every distance 1 % longer.
    const Box b = dark_box(doc, 600);
    EXPECT_NEAR(b.left, px(1.01 * 10, 600), 1);
    EXPECT_NEAR(b.top, px(1.01 * 7, 600), 1);
    EXPECT_NEAR(b.right, px(1.01 * (10 + 120), 600), 1);
    EXPECT_NEAR(b.bottom, px(1.01 * (7 + 75), 600), 1);
    EXPECT_NEAR(b.right - b.left, 1.01 * 120 / 25.4 * 600, 1);
}

TEST_F(CupsLab, QueueWithoutCustomSizesClampsTheBill)
{
    const TempFile bill = test_bill();
    const auto before = received("B");
    const PrintOutcome out = print_bill(bill.path(), "LabB", BILL);
    EXPECT_EQ(out.kind, PrintOutcome::Kind::clamped);
    EXPECT_EQ(received("B"), before);
}

TEST_F(CupsLab, DefaultPaperOfARasterOnlyQueue)
{
    const TempFile bill = test_bill();
    const auto before = received("B");
    const PrintOutcome out = print_bill(bill.path(), "LabB", std::nullopt, 10, 7);
    ASSERT_EQ(out.kind, PrintOutcome::Kind::printed) << out.failure.words;
    EXPECT_NEAR(out.width_mm, 210 - 2 * 4.23, 0.1);  // A4 less its margins
    EXPECT_NEAR(out.height_mm, 297 - 2 * 4.23, 0.1);
    const fs::path doc = new_document("B", before);
    ASSERT_FALSE(doc.empty());
    const PwgPage page = read_pwg(doc);
    EXPECT_EQ(page.dpi_x, 300);
    EXPECT_EQ(page.width_pt, 595);
    EXPECT_EQ(page.height_pt, 842);
    EXPECT_NEAR(page.dark.left, px(10, 300), 1);
    EXPECT_NEAR(page.dark.top, px(7, 300), 1);
    EXPECT_NEAR(page.dark.right, px(10 + 120, 300), 1);
    EXPECT_NEAR(page.dark.bottom, px(7 + 75, 300), 1);
}

TEST_F(CupsLab, TallMinimumQueueClampsTheBillAndTakesATallerPaper)
{
    const TempFile bill = test_bill();
    EXPECT_EQ(print_bill(bill.path(), "LabC", BILL).kind, PrintOutcome::Kind::clamped);

    const auto before = received("C");
    const PrintOutcome out = print_bill(bill.path(), "LabC", PaperSpec{"Custom", 175000, 141000});
    ASSERT_EQ(out.kind, PrintOutcome::Kind::printed) << out.failure.words;
    const fs::path doc = new_document("C", before);
    ASSERT_FALSE(doc.empty());
    const PageInfo info = pdf_info(doc);
    EXPECT_DOUBLE_EQ(info.width_pt, 496);
    EXPECT_DOUBLE_EQ(info.height_pt, 399);
    // At 406 dpi, content at the top-left corner of the sheet.
    const Box b = dark_box(doc, 406);
    EXPECT_NEAR(b.left, 0, 1);
    EXPECT_NEAR(b.top, 0, 1);
    EXPECT_NEAR(b.right, px(120, 406), 1);
    EXPECT_NEAR(b.bottom, px(75, 406), 1);
}

// A job that asks a queue for a paper it cannot take (here the bill paper
// LabA keeps): the queue accepts the job, then cancels it.
TEST_F(CupsLab, JobTheQueueCancelsIsAFailure)
{
    QueuePaper bill_on_a;
    {
        const Queue a("LabA");
        ASSERT_TRUE(a.ok());
        bill_on_a = choose_queue_paper(read_papers(a), {BILL_FORM_NAME, std::make_pair(mm(175), mm(115))});
    }
    ASSERT_EQ(bill_on_a.media.rfind("custom_", 0), 0u) << bill_on_a.media;
    SheetPdf page(496, 325);
    const PrintResult out = send_pdf_job("LabB", bill_on_a, BILL_JOB_NAME, page.bytes());
    EXPECT_EQ(out.kind, PrintResult::Kind::failed);
    EXPECT_EQ(out.failure.words, "the job was cancelled (1288)");
}

// A lab command against the lab's scheduler, e.g. lab_admin("cupsdisable LabA").
void lab_admin(const std::string& command)
{
    run(command + " -h " + lab_note("server") + " >/dev/null 2>&1");
}

// A queue state changed for one test, put back on every path.
struct QueueChange {
    std::string undo;
    ~QueueChange() { lab_admin(undo); }
};

// A queue that has not printed the job is never reported as printed: paused
// by hand, its printer out of reach, or the queue removed meanwhile.
TEST_F(CupsLab, AJobTheQueueHoldsIsSentNotPrinted)
{
    const TempFile bill = test_bill();
    {
        lab_admin("cupsdisable LabA");
        const QueueChange resume{"cupsenable LabA"};
        const QueueChange drop{"cancel -a LabA"};
        const auto before = received("A");
        const PrintOutcome out = print_bill(bill.path(), "LabA", BILL);
        EXPECT_EQ(out.kind, PrintOutcome::Kind::pending);
        EXPECT_EQ(out.state, JobState::paused);
        EXPECT_EQ(received("A"), before);
    }

    // A queue whose printer refuses every connection, as a printer switched
    // off or killed does; the same queue removed while the job waits.
    const std::string ppd = (fs::path(lab_out("A")).parent_path().parent_path() / "etc/ppd/LabA.ppd").string();
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "removed" : "unreachable");
        lab_admin("lpadmin -p LabDead -E -v socket://127.0.0.1:9 -P '" + ppd + "'");
        const QueueChange remove{"lpadmin -x LabDead"};
        if (removed)
            run("(sleep 2; lpadmin -h " + lab_note("server") + " -x LabDead) >/dev/null 2>&1 &");
        const PrintOutcome out = print_bill(bill.path(), "LabDead", std::nullopt);
        EXPECT_EQ(out.kind, PrintOutcome::Kind::pending) << out.failure.words;
        EXPECT_EQ(out.state, removed ? JobState::gone : JobState::stopped);
    }
}

// Failures name their cause: a queue that accepts no jobs, and a server
// gone since the printer was chosen (not a paper the printer cannot feed).
TEST_F(CupsLab, FailuresNameTheirCause)
{
    const TempFile bill = test_bill();
    {
        lab_admin("cupsreject LabA");
        const QueueChange accept{"cupsaccept LabA"};
        const PrintOutcome out = print_bill(bill.path(), "LabA", BILL);
        ASSERT_EQ(out.kind, PrintOutcome::Kind::failed);
        EXPECT_EQ(out.failure.words, "the queue is not accepting jobs (1286)");
    }
    // Nothing listens on this port.
    cupsSetServer("localhost:9");
    const PrintOutcome out = print_bill(bill.path(), "LabA", BILL);
    cupsSetServer(nullptr);
    ASSERT_EQ(out.kind, PrintOutcome::Kind::failed);
    EXPECT_EQ(out.failure.words, "the print server cannot be reached (1282)");
}

}  // namespace
}  // namespace bank_draft
