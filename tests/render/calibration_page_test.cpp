/*
 * Checks the calibration page by its pixels, rendered at 254 dpi so that a millimetre is ten
 * pixels, and by the texts read back from its PDF. Each test first stores a layout through
 * use_layout, then hands the layout in use to the page composer or to the box calculation. The
 * pixel checks come in pairs, ink where a line must be and none just beside it, so that neither a
 * blank nor a filled page passes.
 */
#include "composer_fixture.h"

#include "render/calibration_page.h"
#include "render/bill_size.h"
#include "render/field_boxes.h"
#include "render/pdf_writer.h"
#include "render/raster.h"
#include "translations.h"

#include <algorithm>

namespace bank_draft {
namespace {

using testing::ComposerTest;
using testing::layout_in_use;
using testing::PdfContents;
using testing::read_pdf;

class CalibrationPageTest : public ComposerTest {
protected:
    // Writes the layout and sets the path and directory globals to match, so that both describe
    // the same file.
    void use_layout(const std::string& json)
    {
        dir.write("form_layout.json", json);
        LAYOUT_PATH = dir.file("form_layout.json");
        LAYOUT_DIR = dir.file("");
    }
};

// Any ink: thin lines come out grey.
bool dark(const RgbImage& img, double x_mm, double y_mm)
{
    // 254 dpi: ten pixels a millimetre.
    const int x = static_cast<int>(x_mm * 10), y = static_cast<int>(y_mm * 10);
    // Fractions of a pixel are cut off: 89.95 mm is pixel 899. The point must lie on the page, as
    // nothing is checked here.
    const unsigned char* p = &img.pixels[static_cast<std::size_t>(y) * img.stride + 3 * x];
    // True when the three channels average below 220; white adds up to 765, well above the 660
    // allowed.
    return p[0] + p[1] + p[2] < 3 * 220;
}

TEST_F(CalibrationPageTest, CrossesAtTheirPlacesOnABillSizedPage)
{
    // With no fields there are no outlines that could cross the points tested below.
    use_layout(R"({"fields": {}})");
    const TempFile page = compose_calibration_page(layout_in_use().layout);
    const RgbImage img = render_pdf_page(page.path(), 254);
    EXPECT_EQ(img.width, 1750);
    EXPECT_EQ(img.height, 1150);
    for (const SheetPoint& c : CALIBRATION_CROSSES) {
        SCOPED_TRACE(c.x_mm);
        // Both arms through the centre, nothing a little off them.
        for (double d : {-4.0, -2.0, 0.0, 2.0, 4.0}) {
            EXPECT_TRUE(dark(img, c.x_mm + d, c.y_mm)) << d;
            EXPECT_TRUE(dark(img, c.x_mm, c.y_mm + d)) << d;
        }
        // The first point lies between the arms, the second beyond the end of one, so an arm
        // reaches at least 4 mm but not 6.
        EXPECT_FALSE(dark(img, c.x_mm - 3, c.y_mm - 3));
        EXPECT_FALSE(dark(img, c.x_mm + 6, c.y_mm));
    }
    // The rulers' long ticks, every ten millimetres from the sheet's corner.
    for (int mm : {20, 50, 170}) {
        // Half a millimetre is five pixels, enough to leave a thin tick but not to reach the next
        // one.
        EXPECT_TRUE(dark(img, mm, 11.5)) << mm;
        EXPECT_FALSE(dark(img, mm + 0.5, 11.5)) << mm;
    }
    for (int mm : {30, 110}) {
        EXPECT_TRUE(dark(img, 11.5, mm)) << mm;
        EXPECT_FALSE(dark(img, 11.5, mm + 0.5)) << mm;
    }
}

TEST_F(CalibrationPageTest, EveryFieldOfTheLayoutIsOutlinedAndNamed)
{
    use_layout(R"({"fields": {"payee_name": {"x_mm": 40, "y_mm": 60, "size": 10, "max_width_mm": 50},
                              "amount_2": {"x_mm": 120, "y_mm": 80}, "no_such_field": {"x_mm": 5, "y_mm": 5}}})");
    const TempFile page = compose_calibration_page(layout_in_use().layout);
    const PdfContents c = read_pdf(page.path());
    std::vector<std::string> texts;
    for (const auto& t : c.texts)
        texts.push_back(t.text);
    for (const std::string& want : {std::string("payee_name"), std::string("amount_2"), std::string("1"),
                                    std::string("2"), t("calib_page_instructions")})
        EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
    // A key with no value in the register has nothing to outline.
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "no_such_field"), texts.end());

    // The payee's box: 50 mm from x 40, from above the letters to below the baseline.
    const RgbImage img = render_pdf_page(page.path(), 254);
    EXPECT_TRUE(dark(img, 40.0, 59.0));
    // The right edge is at 40 + 50 = 90 mm; this is the last pixel before it.
    EXPECT_TRUE(dark(img, 89.95, 59.0));
    // The bottom edge is a quarter of the size below the baseline: 2.5 pt, or 0.88 mm, which puts
    // it at about 60.88.
    EXPECT_TRUE(dark(img, 65.0, 60.0 + 0.25 * 10 / (72 / 25.4)));
    EXPECT_FALSE(dark(img, 91.0, 59.0));
}

TEST_F(CalibrationPageTest, FieldBoxesAreAsWideAsTheTextAndNoWiderThanTheField)
{
    use_layout(R"({"fields": {"payee_name": {"x_mm": 10, "y_mm": 20, "size": 10, "max_width_mm": 5},
                              "location": {"x_mm": 100, "y_mm": 50, "size": 10},
                              "purpose": {"x_mm": 1, "y_mm": 1}}})");
    DraftView record = full_record();
    record.set("purpose", std::string());
    const std::vector<FieldBox> boxes = bill_field_boxes(record, layout_in_use().layout);
    ASSERT_EQ(boxes.size(), 2u);  // an empty value draws nothing
    const double pt = 25.4 / 72;
    EXPECT_EQ(boxes[0].field, "payee_name");
    EXPECT_NEAR(boxes[0].left, 10, 1e-9);
    // The name is wider than the 5 mm allowed, so the box stops at 10 + 5.
    EXPECT_NEAR(boxes[0].right, 15, 1e-9);
    // The box reaches 0.8 of the size above the baseline and 0.25 below it: for size 10, from
    // about 17.18 to 20.88 mm.
    EXPECT_NEAR(boxes[0].top, 20 - 8 * pt, 1e-9);
    EXPECT_NEAR(boxes[0].bottom, 20 + 2.5 * pt, 1e-9);
    // "Sfax" in Helvetica-Bold 10: 2112 thousandths of the size.
    EXPECT_EQ(boxes[1].field, "location");
    // No maximum width is given for this field, so the box is the text's own 21.12 pt, about 7.45
    // mm.
    EXPECT_NEAR(boxes[1].right - boxes[1].left, 21.12 * pt, 1e-6);
}

// The instructions, however long in the language, are wrapped onto the sheet
// below the crosses, clear of the right and bottom edges.
TEST_F(CalibrationPageTest, TheInstructionsFitTheSheetInBothLanguages)
{
    use_layout(R"({"fields": {"payee_name": {"x_mm": 40, "y_mm": 60}}})");
    for (const char* lang : {"en", "fr"}) {
        SCOPED_TRACE(lang);
        apply_language(lang);
        const TempFile page = compose_calibration_page(layout_in_use().layout);
        const PdfContents c = read_pdf(page.path());
        std::string joined;
        // Serves only to measure text widths; nothing is drawn with it.
        PdfWriter measure(BILL_PDF_WIDTH_PT, BILL_PDF_HEIGHT_PT);
        for (const auto& text : c.texts) {
            // Keeps the lines under the crosses and right of the left ruler, so that other labels
            // do not get into the joined text.
            if (text.y_mm < CALIBRATION_CROSSES[1].y_mm + 6 || text.x_mm < 14)
                continue;
            joined += (joined.empty() ? "" : " ") + text.text;
            const double right = text.x_mm + measure.measure_text(text.text, false, text.size).width_pt * testing::MM_PER_PT;
            EXPECT_LE(right, BILL_PDF_WIDTH_MM - 5 + 0.01) << text.text;
            EXPECT_LE(text.y_mm, BILL_PDF_HEIGHT_MM - 3) << text.text;
            EXPECT_GE(text.size, 5.0) << text.text;
        }
        // The wrapped lines, joined by single spaces, must give the whole translation again, so no
        // word may be lost, repeated or split.
        EXPECT_EQ(joined, t("calib_page_instructions"));
    }
}

}  // namespace
}  // namespace bank_draft
