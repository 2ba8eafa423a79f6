#include "composer_fixture.h"

#include "render/form_layout.h"

namespace bank_draft {
namespace {

using testing::ComposerTest;
using testing::layout_in_use;
using testing::PdfContents;

const std::string EXAMPLES = std::filesystem::path(VELMORA_TEST_DATA_DIR).parent_path().parent_path() / "examples";

// The shipped sample layout writes the built-in positions as layout entries:
// composing with it must give the same page as composing without a layout,
// but for the account numbers, which it puts into the scan's 20 boxes.
TEST_F(ComposerTest, SampleLayoutReproducesTheBuiltinPage)
{
    FormLayout sample = read_form_layout(EXAMPLES + "/form_layout.json");
    EXPECT_EQ(sample.image, "form_scan.png");
    for (const char* lang : {"en", "fr"}) {
        apply_language(lang);
        auto builtin = bill_text_runs(full_record(), std::nullopt);
        auto from_file = bill_text_runs(full_record(), sample);
        ASSERT_EQ(builtin.size(), 18u);
        ASSERT_EQ(from_file.size(), builtin.size());
        for (std::size_t i = 0; i < builtin.size(); ++i) {
            SCOPED_TRACE(builtin[i].text);
            EXPECT_EQ(from_file[i].text, builtin[i].text);
            if (from_file[i].cells) {
                EXPECT_EQ(from_file[i].field.rfind("account_number", 0), 0u);
                EXPECT_EQ(from_file[i].cells->count, 20);
                EXPECT_EQ(from_file[i].cells->groups, (std::vector<int>{2, 3, 13, 2}));
                continue;
            }
            EXPECT_NEAR(from_file[i].x_pt, builtin[i].x_pt, 0.001);
            EXPECT_NEAR(from_file[i].y_pt, builtin[i].y_pt, 0.001);
            EXPECT_EQ(from_file[i].bold, builtin[i].bold);
            EXPECT_EQ(from_file[i].size, builtin[i].size);
            EXPECT_NEAR(from_file[i].max_width_pt, builtin[i].max_width_pt, 0.001);
        }
    }
}

TEST_F(ComposerTest, SampleScanIsABillSizedPng)
{
    LAYOUT_PATH = EXAMPLES + "/form_layout.json";
    LAYOUT_DIR = EXAMPLES;
    PdfContents c = compose_and_read(full_record(), true);
    EXPECT_EQ(layout_in_use().status, LayoutStatus::ok);
    EXPECT_EQ(c.calls.front(), "image");
    // 16 values, and the two account numbers a digit to a box.
    EXPECT_EQ(c.texts.size(), 16u + 2 * 20u);
    std::vector<BillProblem> problems;
    compose_bill(full_record(), layout_in_use(), true, &problems);
    EXPECT_TRUE(problems.empty());
}

// The second sample is a form of 200 x 105 mm whose dates, amount and
// account number go into boxes; a full bill fits them.
TEST_F(ComposerTest, SampleOfAnotherSheetSize)
{
    const FormLayout other = read_form_layout(EXAMPLES + "/form_layout_200x105.json");
    EXPECT_EQ(layout_sheet(other), (SheetSize{200, 105}));
    for (const char* lang : {"en", "fr"}) {
        apply_language(lang);
        DraftView r = full_record();
        r.set("amount", 9876543.21);
        std::vector<BillProblem> problems;
        BillLayout layout;
        layout.status = LayoutStatus::ok;
        layout.layout = other;
        layout.dir = EXAMPLES;
        compose_bill(r, layout, false, &problems);
        EXPECT_TRUE(problems.empty()) << lang << ": " << (problems.empty() ? "" : problems[0].message);
    }
}

}  // namespace
}  // namespace bank_draft
