#include "composer_fixture.h"

#include "render/form_layout.h"

namespace bank_draft {
namespace {

using testing::ComposerTest;
using testing::layout_in_use;
using testing::PdfContents;

const std::string EXAMPLES = std::filesystem::path(VELMORA_TEST_DATA_DIR).parent_path().parent_path() / "examples";

// The shipped sample layout writes the built-in positions as layout entries:
// composing with it must give the same page as composing without a layout.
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
    EXPECT_EQ(c.texts.size(), 18u);
}

}  // namespace
}  // namespace bank_draft
