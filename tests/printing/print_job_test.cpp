#include "printing/print_job.h"
#include "support/fake_print_platform.h"

#include "errors.h"

#include <gtest/gtest.h>

namespace bank_draft {
namespace {

using testing::FakePrinter;
using testing::FakePrintPlatform;
using testing::printable_mm;

const PaperSpec BILL{BILL_FORM_NAME, mm(175), mm(115)};

// A raster that records the resolution asked and returns a small image.
struct RecordingRaster {
    std::vector<int> dpis;
    PageRaster function()
    {
        return [this](const std::string&, int dpi) {
            dpis.push_back(dpi);
            RgbImage img;
            img.width = 8;
            img.height = 5;
            img.stride = 24;
            img.pixels.assign(120, 0x5A);
            return img;
        };
    }
};

PrintRequest request(std::optional<PaperSpec> paper = BILL, SheetPlacement at = {})
{
    return {"bill.pdf", "P", std::move(paper), BILL_JOB_NAME, at};
}

TEST(BillOnSheet, TheBillsCornerAtThePlacementItsSizeTimesTheScales)
{
    struct Case {
        SheetPlacement at;
        ImagePlacement expected;
    };
    for (const Case& c : {
             Case{{}, {mm(0), mm(0), mm(175), mm(115)}},
             Case{{1.0, -2.0, 1.0, 1.0}, {mm(1), mm(-2), mm(175), mm(115)}},
             Case{{12.7, 3.25, 1.01, 0.99}, {mm(12.7), mm(3.25), mm(176.75), mm(113.85)}},
             // A layout's own sheet is printed at its own size.
             Case{{0, 0, 1.0, 1.0, SheetSize{200, 105}}, {mm(0), mm(0), mm(200), mm(105)}},
             Case{{2.0, 1.0, 1.01, 0.99, SheetSize{200, 105}}, {mm(2), mm(1), mm(202), mm(103.95)}},
         }) {
        EXPECT_EQ(bill_on_sheet(c.at), c.expected) << c.at.x_mm << " " << c.at.scale_x;
    }
}

TEST(RunPrintJob, WorkedExample)
{
    for (const int dpi_y : {600, 300}) {
        FakePrintPlatform fake;
        fake.printers_table = {FakePrinter("P")};
        fake.printers_table[0].sheet_by_paper[{1750, 1150}] = printable_mm(170, 110, 600, dpi_y, 4.23, 5.08);
        RecordingRaster raster;
        const PrintOutcome out = run_print_job(request(BILL, {1.0, -2.0, 1.0, 1.0}), raster.function());
        ASSERT_EQ(out.kind, PrintOutcome::Kind::printed);
        EXPECT_NEAR(out.width_mm, 170, 0.001);
        EXPECT_NEAR(out.height_mm, 110, 0.001);
        // The raster at the finer of the two resolutions.
        EXPECT_EQ(raster.dpis, std::vector<int>{600});
        ASSERT_EQ(fake.jobs.size(), 1u);
        const FakePrintPlatform::Job& job = fake.jobs[0];
        EXPECT_EQ(job.printer, "P");
        EXPECT_EQ(job.paper, BILL);
        EXPECT_EQ(job.name, "Bill of Exchange");
        EXPECT_EQ(job.image.width, 8);
        EXPECT_EQ(job.image.pixels.size(), 120u);
        // From the sheet's corner, not the printable area's.
        EXPECT_EQ(job.at, (ImagePlacement{mm(1), mm(-2), mm(175), mm(115)}));
        EXPECT_EQ(fake.sheets_asked.size(), 1u);
    }
}

TEST(RunPrintJob, PrintableAreaWithin15MmOnEachAxis)
{
    struct Case {
        double w, h;
        bool printed;
    };
    for (const Case& c : {Case{175, 115, true}, Case{190, 115, true}, Case{160, 115, true}, Case{175, 130, true},
                          Case{175, 100, true}, Case{190.1, 115, false}, Case{159.9, 115, false},
                          Case{175, 130.1, false}, Case{175, 99.9, false}, Case{210, 297, false}}) {
        FakePrintPlatform fake;
        fake.printers_table = {FakePrinter("P")};
        fake.printers_table[0].sheet_by_paper[{1750, 1150}] = printable_mm(c.w, c.h, 254, 254);
        RecordingRaster raster;
        const PrintOutcome out = run_print_job(request(), raster.function());
        EXPECT_EQ(out.kind, c.printed ? PrintOutcome::Kind::printed : PrintOutcome::Kind::clamped)
            << c.w << " x " << c.h;
        if (c.printed) {
            EXPECT_DOUBLE_EQ(out.width_mm, c.w);
            EXPECT_DOUBLE_EQ(out.height_mm, c.h);
        } else {
            EXPECT_TRUE(raster.dpis.empty());
            EXPECT_TRUE(fake.jobs.empty());
        }
    }
}

TEST(RunPrintJob, WhatThePrinterKeepsDecides)
{
    struct Case {
        const char* what;
        std::optional<PaperSpec> paper;
        bool refused;
        PrintOutcome::Kind kind;
    };
    const PaperSpec a4{"A4", mm(210), mm(297)};
    for (const Case& c : {
             Case{"kept", BILL, false, PrintOutcome::Kind::printed},
             // Not in the table: the printer keeps its default paper instead.
             Case{"the default in its place", PaperSpec{"Traite", mm(176), mm(116)}, false,
                  PrintOutcome::Kind::clamped},
             Case{"refused outright", BILL, true, PrintOutcome::Kind::clamped},
             Case{"no paper: no comparison", std::nullopt, false, PrintOutcome::Kind::printed},
             Case{"a paper of its default size", a4, false, PrintOutcome::Kind::printed},
         }) {
        FakePrintPlatform fake;
        fake.printers_table = {FakePrinter("P")};
        FakePrinter& p = fake.printers_table[0];
        p.default_sheet = printable_mm(203.2, 289.6);
        p.sheet_by_paper[{1750, 1150}] = printable_mm(170, 110);
        if (c.refused)
            p.refused = {BILL_FORM_NAME};
        RecordingRaster raster;
        const PrintOutcome out = run_print_job(request(c.paper), raster.function());
        EXPECT_EQ(out.kind, c.kind) << c.what;
        EXPECT_EQ(fake.jobs.size(), c.kind == PrintOutcome::Kind::printed ? 1u : 0u) << c.what;
    }
}

// What the system says goes through: a printer out of reach fails with its
// reason before anything is rendered (not clamped), a failed or held job
// with what the system told.
TEST(RunPrintJob, FailuresAndHeldJobsAreWhatTheSystemTold)
{
    {
        FakePrintPlatform fake;
        fake.printers_table = {FakePrinter("P")};
        fake.printers_table[0].unreachable = testing::failure(1282, "the print server cannot be reached (1282)");
        for (const std::optional<PaperSpec>& paper : {std::optional(BILL), std::optional<PaperSpec>()}) {
            RecordingRaster raster;
            const PrintOutcome out = run_print_job(request(paper), raster.function());
            EXPECT_EQ(out.kind, PrintOutcome::Kind::failed);
            EXPECT_EQ(out.failure.words, "the print server cannot be reached (1282)");
            EXPECT_TRUE(raster.dpis.empty());
            EXPECT_TRUE(fake.jobs.empty());
        }
    }
    for (const JobState state : {JobState::paused, JobState::stopped, JobState::gone, JobState::waiting}) {
        FakePrintPlatform fake;
        fake.printers_table = {FakePrinter("P")};
        fake.printers_table[0].sheet_by_paper[{1750, 1150}] = printable_mm(170, 110);
        fake.printers_table[0].job = {PrintResult::Kind::pending, state, {}};
        RecordingRaster raster;
        const PrintOutcome out = run_print_job(request(), raster.function());
        EXPECT_EQ(out.kind, PrintOutcome::Kind::pending) << static_cast<int>(state);
        EXPECT_EQ(out.state, state);
    }
    FakePrintPlatform fake;
    fake.printers_table = {FakePrinter("P")};
    fake.printers_table[0].sheet_by_paper[{1750, 1150}] = printable_mm(170, 110);
    fake.printers_table[0].job = {PrintResult::Kind::failed, JobState::printed, testing::failure(1288, "cancelled")};
    RecordingRaster raster;
    const PrintOutcome out = run_print_job(request(), raster.function());
    EXPECT_EQ(out.kind, PrintOutcome::Kind::failed);
    EXPECT_EQ(out.failure, testing::failure(1288, "cancelled"));
}

TEST(RunPrintJob, RasterErrorLeavesWithNothingSent)
{
    FakePrintPlatform fake;
    fake.printers_table = {FakePrinter("P")};
    fake.printers_table[0].sheet_by_paper[{1750, 1150}] = printable_mm(170, 110);
    const PageRaster broken = [](const std::string&, int) -> RgbImage { throw Error("The bill cannot be rendered."); };
    EXPECT_THROW(run_print_job(request(), broken), Error);
    EXPECT_TRUE(fake.jobs.empty());
}

TEST(MeasurePrintableArea, TheSheetKeptInMillimetresOrNone)
{
    FakePrintPlatform fake;
    fake.printers_table = {FakePrinter("P")};
    fake.printers_table[0].default_sheet = printable_mm(200, 285, 600, 600, 4, 5);
    const auto area = measure_printable_area("P", std::nullopt);
    ASSERT_TRUE(area);
    EXPECT_DOUBLE_EQ(area->sheet_width, 208);
    EXPECT_DOUBLE_EQ(area->sheet_height, 295);
    EXPECT_DOUBLE_EQ(area->left, 4);
    EXPECT_DOUBLE_EQ(area->top, 5);
    EXPECT_DOUBLE_EQ(area->right, 204);
    EXPECT_DOUBLE_EQ(area->bottom, 290);
    EXPECT_FALSE(measure_printable_area("Nobody", std::nullopt));
    fake.printers_table[0].refused = {BILL_FORM_NAME};
    EXPECT_FALSE(measure_printable_area("P", BILL));
}

}  // namespace
}  // namespace bank_draft
