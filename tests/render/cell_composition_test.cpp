// A row of cells on the composed bill: each character in its box on the
// page the printer gets, a text with more characters than boxes a problem of
// its field, and a layout of another sheet size composed at that size.
#include "composer_fixture.h"

#include "errors.h"
#include "render/calibration_page.h"
#include "render/cells.h"
#include "render/field_boxes.h"
#include "render/field_names.h"
#include "render/preview_geometry.h"
#include "render/raster.h"
#include "translations.h"

#include <string>

namespace bank_draft {
namespace {

using testing::ComposerTest;
using testing::layout_in_use;

// The account number's 20 boxes (bank 2, branch 3, account 13, key 2) at an
// odd pitch, with the blanks of its display form left out.
const CellSpec ACCOUNT_CELLS{20, 4.2, {2, 3, 13, 2}, 1.6, CellSpec::Align::left, " "};
constexpr double ROW_X_MM = 20.0;
constexpr double ROW_Y_MM = 40.0;

std::string account_layout(const std::string& extra = {})
{
    return R"({)" + extra + R"("fields": {"account_number": {"x_mm": 20, "y_mm": 40, "size": 9, "bold": true,
        "cells": {"count": 20, "pitch_mm": 4.2, "groups": [2, 3, 13, 2], "group_gap_mm": 1.6, "skip": " "}},
        "date": {"x_mm": 20, "y_mm": 80}}})";
}

bool inked(const RgbImage& img, int x, int y)
{
    const unsigned char* p = img.pixels.data() + static_cast<std::size_t>(y) * img.stride + x * 3;
    return p[0] < 160;  // the values are blue: their red falls
}

// Each glyph's ink, found on the rendered page within its own box, is
// centred on its box to a tenth of a millimetre. The digits 1 and 7 have
// their ink well off the middle of their advance.
TEST_F(ComposerTest, EachCharacterIsCentredInItsCellOnTheRenderedPage)
{
    dir.write("form_layout.json", account_layout());
    constexpr double DPI = 400.0;
    const double px_per_mm = DPI / 25.4;
    const RgbImage page = render_bill(full_record(), layout_in_use(), DPI);
    const int top = static_cast<int>((ROW_Y_MM - 4.0) * px_per_mm);
    const int bottom = static_cast<int>((ROW_Y_MM + 1.0) * px_per_mm);
    for (int i = 0; i < ACCOUNT_CELLS.count; ++i) {
        const double centre_mm = ROW_X_MM + cell_centre_mm(ACCOUNT_CELLS, i);
        const int from = static_cast<int>((centre_mm - ACCOUNT_CELLS.pitch_mm / 2) * px_per_mm);
        const int to = static_cast<int>((centre_mm + ACCOUNT_CELLS.pitch_mm / 2) * px_per_mm);
        int first = -1, last = -1;
        for (int x = from; x < to; ++x)
            for (int y = top; y < bottom; ++y)
                if (inked(page, x, y)) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        ASSERT_GE(first, 0) << "cell " << i << " is empty";
        ASSERT_GT(first, from) << "cell " << i << ": ink reaches the box's left edge";
        ASSERT_LT(last, to - 1) << "cell " << i << ": ink reaches the box's right edge";
        const double ink_mm = (first + last + 1) / 2.0 / px_per_mm;
        EXPECT_NEAR(ink_mm, centre_mm, 0.1) << "cell " << i;
    }
}

TEST_F(ComposerTest, MoreCharactersThanCellsIsAProblemOfThatFieldNeverACut)
{
    // 21 digits for 20 boxes.
    dir.write("form_layout.json", account_layout());
    DraftView r = full_record();
    r.set("account_number", std::string("123456789012345678901"));
    std::vector<BillProblem> problems;
    const TempFile pdf = compose_bill(r, layout_in_use(), false, &problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].field, "account_number");
    EXPECT_EQ(problems[0].message, t("layout_field_cells_full", {{"field", layout_field_name("account_number")},
                                                                 {"chars", std::int64_t{21}},
                                                                 {"cells", std::int64_t{20}}}));
    // Nothing of it goes into the boxes: no character is dropped unseen.
    const testing::PdfContents read = testing::read_pdf(pdf.path());
    for (const auto& text : read.texts)
        EXPECT_NE(text.text.size(), 1u) << text.text;
    // Printing composes without a list of problems: refused, naming the field.
    try {
        compose_bill(r, layout_in_use(), false);
        ADD_FAILURE() << "composed for the printer";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(problems[0].message), std::string::npos) << e.what();
    }
    // Exactly full is no problem.
    r.set("account_number", std::string("12345678901234567890"));
    problems.clear();
    compose_bill(r, layout_in_use(), false, &problems);
    EXPECT_TRUE(problems.empty());
}

// The row is one field to the printable-area check and the calibration
// page: as wide as its boxes, whatever its text.
TEST_F(ComposerTest, TheRowOfCellsIsTheFieldsBox)
{
    dir.write("form_layout.json", account_layout());
    const auto boxes = bill_field_boxes(full_record(), layout_in_use().layout);
    ASSERT_EQ(boxes[0].field, "account_number");
    EXPECT_NEAR(boxes[0].left, ROW_X_MM, 1e-9);
    EXPECT_NEAR(boxes[0].right, ROW_X_MM + cells_width_mm(ACCOUNT_CELLS), 1e-9);
}

TEST_F(ComposerTest, ALayoutOfAnotherSheetSizeComposesAtThatSize)
{
    dir.write("form_layout.json", account_layout(R"("sheet_mm": [200, 105], )"));
    const testing::PdfContents bill = testing::read_pdf(compose_bill(full_record(), layout_in_use(), false).path());
    EXPECT_NEAR(bill.width_pt, 200 * PT_PER_MM, 0.01);
    EXPECT_NEAR(bill.height_pt, 105 * PT_PER_MM, 0.01);
    // Distances stay measured from the top edge.
    ASSERT_FALSE(bill.texts.empty());
    EXPECT_NEAR(bill.texts.back().y_mm, 80.0, 0.05) << bill.texts.back().text;
    EXPECT_EQ(preview_size(PANE_SCALE, layout_sheet(layout_in_use().layout)).width, 1133);
    EXPECT_EQ(preview_size(PANE_SCALE, layout_sheet(layout_in_use().layout)).height, 595);
    const RgbImage preview = render_bill(full_record(), layout_in_use(), 100.0);
    EXPECT_NEAR(preview.width, 200 / 25.4 * 100, 1);
    EXPECT_NEAR(preview.height, 105 / 25.4 * 100, 1);
    const testing::PdfContents calibration = testing::read_pdf(compose_calibration_page(layout_in_use().layout).path());
    EXPECT_NEAR(calibration.width_pt, 200 * PT_PER_MM, 0.01);
    EXPECT_NEAR(calibration.height_pt, 105 * PT_PER_MM, 0.01);
}

}  // namespace
}  // namespace bank_draft
