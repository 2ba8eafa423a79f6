#include "printing/calibration.h"
#include "printing/print_job.h"
#include "render/temp_file.h"
#include "support/fake_print_platform.h"

#include "errors.h"
#include "settings.h"
#include "translations.h"

#include <gtest/gtest.h>
#include <hpdf.h>

#include <cmath>
#include <limits>

namespace bank_draft {
namespace {

using testing::FakePrinter;
using testing::FakePrintPlatform;

// Where a printer that draws a point meant at n at o + s * n puts a cross.
SheetPoint landed(const SheetPoint& n, double ox, double sx, double oy, double sy)
{
    return {ox + sx * n.x_mm, oy + sy * n.y_mm};
}

TEST(SolveCalibration, PutsBothCrossesWhereTheyBelong)
{
    struct Case {
        const char* name;
        double ox, sx, oy, sy;  // what the printer does
    };
    for (const Case& c : {Case{"none", 0, 1, 0, 1}, Case{"shift", 2.5, 1, -1.75, 1},
                          Case{"scale", 0, 1.01, 0, 0.98}, Case{"both", -3, 0.97, 4.2, 1.025},
                          Case{"one axis", 0, 1, 1.5, 1.02}}) {
        SCOPED_TRACE(c.name);
        const SheetPoint a = landed(CALIBRATION_CROSSES[0], c.ox, c.sx, c.oy, c.sy);
        const SheetPoint b = landed(CALIBRATION_CROSSES[1], c.ox, c.sx, c.oy, c.sy);
        const PrinterCalibration k = solve_calibration(a, b);
        EXPECT_NEAR(k.scale_x, 1 / c.sx, 1e-12);
        EXPECT_NEAR(k.scale_y, 1 / c.sy, 1e-12);
        // The corrected print: each cross drawn at offset + scale * n lands on n,
        // and so does any other point.
        for (const SheetPoint& n : {CALIBRATION_CROSSES[0], CALIBRATION_CROSSES[1], SheetPoint{87.5, 57.5}}) {
            const SheetPlacement at = corrected_placement(0, 0, k);
            EXPECT_NEAR(c.ox + c.sx * (at.x_mm + at.scale_x * n.x_mm), n.x_mm, 1e-9);
            EXPECT_NEAR(c.oy + c.sy * (at.y_mm + at.scale_y * n.y_mm), n.y_mm, 1e-9);
        }
    }
}

TEST(SolveCalibration, RefusesMeasurementsThatCannotBeRight)
{
    apply_language("en");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        SheetPoint first, second;
        std::string message;
    };
    const Case cases[] = {
        {"negative", {-1, 20}, {155, 95}, t("calib_bad_position")},
        {"not a number", {20, nan}, {155, 95}, t("calib_bad_position")},
        {"beyond a metre", {20, 20}, {1001, 95}, t("calib_bad_position")},
        {"crosses exchanged", {155, 95}, {20, 20}, t("calib_reversed", {{"axis", std::string("X")}})},
        {"second before the first on y", {20, 95}, {155, 20}, t("calib_reversed", {{"axis", std::string("Y")}})},
        {"same place", {20, 20}, {20, 95}, t("calib_reversed", {{"axis", std::string("X")}})},
        // The bill turned a quarter: x read where y was, and the other way.
        {"x and y swapped", {21, 20.5}, {96, 155.5}, t("calib_swapped")},
        {"too large",
         {20, 20},
         {175, 95},
         t("calib_out_of_range", {{"axis", std::string("X")}, {"offset", std::string("2.6")}, {"scale", std::string("87.1")}})},
        {"too far", {20, 60}, {155, 135}, t("calib_out_of_range", {{"axis", std::string("Y")}, {"offset", std::string("-40.0")}, {"scale", std::string("100.0")}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            solve_calibration(c.first, c.second);
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST(CorrectedPlacement, TheSettingsOffsetsAreWhereTheBillLandsOnPaper)
{
    EXPECT_EQ(corrected_placement(1.5, -2, std::nullopt).x_mm, 1.5);
    EXPECT_EQ(corrected_placement(1.5, -2, std::nullopt).scale_y, 1.0);
    const SheetPlacement at = corrected_placement(10, -4, PrinterCalibration{-2, 3, 1.02, 0.98});
    EXPECT_DOUBLE_EQ(at.x_mm, -2 + 1.02 * 10);
    EXPECT_DOUBLE_EQ(at.y_mm, 3 + 0.98 * -4);
    EXPECT_DOUBLE_EQ(at.scale_x, 1.02);
    EXPECT_DOUBLE_EQ(at.scale_y, 0.98);
}

// A one-page PDF of the bill's size.
TempFile blank_bill()
{
    TempFile file(".pdf");
    HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
    HPDF_Page page = HPDF_AddPage(pdf);
    HPDF_Page_SetWidth(page, 496.063f);
    HPDF_Page_SetHeight(page, 325.984f);
    HPDF_SaveToFile(pdf, file.path().c_str());
    HPDF_Free(pdf);
    return file;
}

class CalibratedPrint : public ::testing::Test {
protected:
    void SetUp() override { fake.printers_table = {FakePrinter("Calibrated"), FakePrinter("Plain")}; }
    // The placement the print command gives a bill: the offsets as the
    // printer's kept calibration corrects them.
    SheetPlacement placement(const std::string& printer) const
    {
        return corrected_placement(1.0, -2.0, printer_calibration(kept, printer));
    }
    const std::map<std::string, PrinterCalibration> kept = {{"Calibrated", {-1.5, 2.0, 1.01, 0.99}}};
    FakePrintPlatform fake;
    TempFile pdf = blank_bill();
};

TEST_F(CalibratedPrint, PictureAtTheCorrectedCornerAndSize)
{
    for (const char* printer : {"Calibrated", "Plain"})
        ASSERT_EQ(print_pdf_at(pdf.path(), printer, std::nullopt, BILL_JOB_NAME, placement(printer)).kind,
                  PrintOutcome::Kind::printed);
    ASSERT_EQ(fake.jobs.size(), 2u);
    // x: -1.5 + 1.01 * 1.0 = -0.49 mm; y: 2 + 0.99 * -2 = 0.02 mm; 175 x 1.01
    // and 115 x 0.99 mm.
    EXPECT_EQ(fake.jobs[0].at, (ImagePlacement{mm(-0.49), mm(0.02), mm(176.75), mm(113.85)}));
    // Another printer keeps the plain placement.
    EXPECT_EQ(fake.jobs[1].at, (ImagePlacement{mm(1), mm(-2), mm(175), mm(115)}));
    EXPECT_EQ(printer_calibration(kept, "Plain"), std::nullopt);
}

// The job takes its placement from its caller alone: the offsets and
// calibrations kept in the settings do not move it.
TEST_F(CalibratedPrint, PrintPdfAtAnEmptyPlacementIgnoresOffsetsAndCalibration)
{
    PRINT_OFFSET_X_MM = 7;
    PRINT_OFFSET_Y_MM = 4;
    PRINTER_CALIBRATIONS = kept;
    const auto restore = [] {
        PRINT_OFFSET_X_MM = PRINT_OFFSET_Y_MM = 0;
        PRINTER_CALIBRATIONS.clear();
    };
    const PrintOutcome out = print_pdf_at(pdf.path(), "Calibrated", std::nullopt, "Calibration", {});
    restore();
    ASSERT_EQ(out.kind, PrintOutcome::Kind::printed);
    ASSERT_EQ(fake.jobs.size(), 1u);
    EXPECT_EQ(fake.jobs[0].at, (ImagePlacement{mm(0), mm(0), mm(175), mm(115)}));
}

}  // namespace
}  // namespace bank_draft
