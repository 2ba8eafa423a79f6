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
using testing::printable_mm;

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

TEST(FieldsOutside, NamesEachFieldOnceWithItsLargestExcess)
{
    // A sheet of 175 x 115 mm with 6 mm the device cannot print on each side.
    const PrintableArea area{175, 115, 6, 6, 169, 109};
    const std::vector<FieldBox> boxes = {
        {"date", 10, 10, 40, 14},          // inside
        {"location", 3, 20, 30, 24},       // 3 mm into the left margin
        {"amount", 150, 104, 168, 110.5},  // 1.5 mm into the bottom margin
        {"amount", 150, 80, 171, 84},      // and its second place 2 mm on the right
        {"payee_name", 160, 50, 180, 54},  // beyond the sheet's edge
        {"bank_name", 6, 6, 169, 109},     // exactly the printable area
    };
    const auto out = fields_outside(boxes, {}, area);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].field, "location");
    EXPECT_NEAR(out[0].mm, 3, 1e-9);
    EXPECT_FALSE(out[0].off_sheet);
    EXPECT_EQ(out[1].field, "amount");
    EXPECT_NEAR(out[1].mm, 2, 1e-9);
    EXPECT_EQ(out[2].field, "payee_name");
    EXPECT_NEAR(out[2].mm, 11, 1e-9);
    EXPECT_TRUE(out[2].off_sheet);

    apply_language("en");
    EXPECT_EQ(fields_outside_text(out), "location: 3.0 mm into the margin the printer cannot print\n"
                                        "amount: 2.0 mm into the margin the printer cannot print\n"
                                        "payee_name: 11.0 mm beyond the printable area, off the sheet");
}

TEST(FieldsOutside, TheBoxesMoveAndGrowWithThePlacement)
{
    const PrintableArea area{175, 115, 5, 5, 170, 110};
    const std::vector<FieldBox> boxes = {{"date", 10, 10, 40, 14}, {"amount", 140, 100, 160, 104}};
    EXPECT_TRUE(fields_outside(boxes, {}, area).empty());
    // Moved 6 mm left: the date's left edge at 4 mm.
    auto out = fields_outside(boxes, {-6, 0, 1, 1}, area);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].field, "date");
    EXPECT_NEAR(out[0].mm, 1, 1e-9);
    // 8 % larger: the amount reaches 112.32 mm down and 172.8 mm across.
    out = fields_outside(boxes, {0, 0, 1.08, 1.08}, area);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].field, "amount");
    EXPECT_NEAR(out[0].mm, 2.8, 1e-9);
}

TEST(MeasurePrintableArea, SheetAndMarginsOfTheDeviceContext)
{
    FakePrintPlatform fake;
    fake.printers = {FakePrinter("P")};
    // 600 dpi, margins of 4 mm left and 5 mm top on an A4 sheet.
    auto caps = printable_mm(200, 285, 600, 600, 94, 118);
    caps.physical_width = 4961;
    caps.physical_height = 7016;
    fake.printers[0].default_caps = caps;
    auto area = measure_printable_area("P", std::nullopt);
    ASSERT_TRUE(area);
    EXPECT_NEAR(area->sheet_width, 210, 0.02);
    EXPECT_NEAR(area->sheet_height, 297.0, 0.02);
    EXPECT_NEAR(area->left, 3.98, 0.01);
    EXPECT_NEAR(area->top, 5.0, 0.01);
    EXPECT_NEAR(area->right, 203.96, 0.01);
    EXPECT_NEAR(area->bottom, 289.98, 0.01);
    // A driver that does not tell the sheet: margins alike on both sides.
    fake.printers[0].default_caps.physical_width = 0;
    area = measure_printable_area("P", std::nullopt);
    ASSERT_TRUE(area);
    EXPECT_NEAR(area->sheet_width, 200 + 2 * 3.98, 0.05);
    // No resolution, or no device context: nothing to tell.
    fake.printers[0].default_caps.dpi_x = 0;
    EXPECT_FALSE(measure_printable_area("P", std::nullopt));
    EXPECT_FALSE(measure_printable_area("Nobody", std::nullopt));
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
    void SetUp() override
    {
        fake.printers = {FakePrinter("Calibrated"), FakePrinter("Plain")};
        for (FakePrinter& p : fake.printers)
            p.default_caps = printable_mm(200, 285, 600, 600, 100, 120);
        PRINT_OFFSET_X_MM = 1.0;
        PRINT_OFFSET_Y_MM = -2.0;
        PRINTER_CALIBRATIONS = {{"Calibrated", {-1.5, 2.0, 1.01, 0.99}}};
    }
    void TearDown() override { reset_calibration_globals(); }
    static void reset_calibration_globals()
    {
        PRINT_OFFSET_X_MM = 0;
        PRINT_OFFSET_Y_MM = 0;
        PRINTER_CALIBRATIONS.clear();
    }
    FakePrintPlatform fake;
    TempFile pdf = blank_bill();
};

TEST_F(CalibratedPrint, BitmapAtTheCorrectedCornerAndSize)
{
    ASSERT_EQ(print_pdf_direct(pdf.path(), "Calibrated", std::nullopt, BILL_JOB_NAME).kind,
              PrintOutcome::Kind::printed);
    ASSERT_EQ(print_pdf_direct(pdf.path(), "Plain", std::nullopt, BILL_JOB_NAME).kind, PrintOutcome::Kind::printed);
    ASSERT_EQ(fake.stretches.size(), 2u);
    // x: -1.5 + 1.01 * 1.0 = -0.49 mm, 11.57 px; y: 2 + 0.99 * -2 = 0.02 mm, 0.47 px.
    const StretchArgs& calibrated = fake.stretches[0].args;
    EXPECT_EQ(calibrated.x, -100 - 12);
    EXPECT_EQ(calibrated.y, -120 + 0);
    EXPECT_EQ(calibrated.width, 4175);   // 175 x 1.01 mm: 4175.2 px
    EXPECT_EQ(calibrated.height, 2689);  // 115 x 0.99 mm: 2689.4 px
    // Another printer keeps the plain placement.
    const StretchArgs& plain = fake.stretches[1].args;
    EXPECT_EQ(plain.x, -100 + 24);
    EXPECT_EQ(plain.y, -120 - 47);
    EXPECT_EQ(plain.width, 4134);
    EXPECT_EQ(plain.height, 2717);
}

TEST_F(CalibratedPrint, PrintPdfAtIgnoresOffsetsAndCalibration)
{
    ASSERT_EQ(print_pdf_at(pdf.path(), "Calibrated", std::nullopt, "Calibration", {}).kind,
              PrintOutcome::Kind::printed);
    ASSERT_EQ(fake.stretches.size(), 1u);
    const StretchArgs& a = fake.stretches[0].args;
    EXPECT_EQ(a.x, -100);
    EXPECT_EQ(a.y, -120);
    EXPECT_EQ(a.width, 4134);
    EXPECT_EQ(a.height, 2717);
}

}  // namespace
}  // namespace bank_draft
