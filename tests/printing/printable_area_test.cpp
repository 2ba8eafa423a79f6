#include "printing/printable_area.h"

#include "support/scoped_language.h"

#include <gtest/gtest.h>

namespace bank_draft {
namespace {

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

    ScopedLanguage en("en");
    EXPECT_EQ(fields_outside_text(out, "en"),
              "location: 3.0 mm into the margin the printer cannot print\n"
              "amount: 2.0 mm into the margin the printer cannot print\n"
              "payee_name: 11.0 mm beyond the printable area, off the sheet");
    // Numbers as the language writes them.
    ScopedLanguage fr("fr");
    EXPECT_EQ(fields_outside_text({out[0]}, "fr"),
              "location : 3,0 mm dans la marge que l'imprimante ne peut pas imprimer");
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

}  // namespace
}  // namespace bank_draft
