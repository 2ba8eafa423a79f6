/*
 * Checks that a bill composed with a drawer's own layout takes its date position and scan from
 * there, and that a bill without one uses the layout in use. The layouts differ in the x of the
 * date, so the tests compose a PDF, read it back and tell from that x which layout placed the
 * text. An own layout that is missing or refused gives the built-in positions.
 */
#include "composer_fixture.h"

#include "render/test_images.h"

namespace bank_draft {
namespace {

using testing::ComposerTest;
using testing::ImageKind;
using testing::layout_in_use;

// The layout in use places the date at 10 mm; the drawer's own at 50 mm,
// over a scan in its own folder.
class DrawerLayoutTest : public ComposerTest {
protected:
    void SetUp() override
    {
        // The base step runs first, as it redirects the temporary folder and sets English.
        ComposerTest::SetUp();
        dir.write("form_layout.json", R"({"fields": {"date": {"x_mm": 10, "y_mm": 20}}})");
        std::filesystem::create_directory(dir.file("bank_b"));
        testing::write_image(dir.file("bank_b/scan.png"), ImageKind::png, 8, 5, 1, 2, 3);
        dir.write("bank_b/layout.json", R"({"image": "scan.png", "fields": {"date": {"x_mm": 50, "y_mm": 20}}})");
        // A known value, so that a broken own layout writing its status here would show.
        LAYOUT_STATUS = LayoutStatus::ok;
    }

    struct Result {
        // Negative means not found yet; compose relies on this to keep the first match.
        double date_x_mm = -1;
        int images = 0;
        LayoutStatus status = LayoutStatus::missing;
        std::string path;
    };
    // A drawer's own layout as the bill resolves it: its image beside it.
    static BillLayout own_layout(const std::string& path)
    {
        // The path is kept even when loading fails, so the result still names the file that was
        // asked for.
        LoadedLayout found = load_form_layout_at(path);
        return {path,         std::filesystem::path(path).parent_path().string(),
                found.status, std::move(found.layout),
                found.reason, std::int64_t{1}};
    }
    Result compose(const std::optional<std::string>& own)
    {
        const BillLayout layout = own ? own_layout(*own) : testing::layout_in_use();
        // Held in a variable so that the file is still there when it is read back.
        const TempFile file = compose_bill(full_record(), layout, true);
        const auto pdf = testing::read_pdf(file.path());
        Result r{-1, pdf.images, layout.status, layout.path};
        for (const auto& text : pdf.texts)
            if (text.text == "15/01/2024" && r.date_x_mm < 0)  // the first place it is drawn
                r.date_x_mm = text.x_mm;
        return r;
    }
};

TEST_F(DrawerLayoutTest, ADrawersOwnLayoutIsUsedWithItsScanAndAnyOtherBillKeepsTheLayoutInUse)
{
    const Result own = compose(dir.file("bank_b/layout.json"));
    EXPECT_NEAR(own.date_x_mm, 50, 0.01);
    EXPECT_EQ(own.images, 1) << "the scan beside the drawer's layout";
    EXPECT_EQ(own.status, LayoutStatus::ok);
    EXPECT_EQ(own.path, dir.file("bank_b/layout.json"));

    const Result in_use = compose(std::nullopt);
    EXPECT_NEAR(in_use.date_x_mm, 10, 0.01);
    EXPECT_EQ(in_use.images, 0) << "no form_scan.png beside the layout in use, and it names none";
    EXPECT_EQ(in_use.path, LAYOUT_PATH);
}

TEST_F(DrawerLayoutTest, AMissingOrBrokenOwnLayoutFallsBackAsTheLayoutInUseWould)
{
    // Valid JSON but not an object, hence bad; gone.json is never written, hence missing.
    dir.write("bank_b/broken.json", "[]");
    for (const char* name : {"bank_b/gone.json", "bank_b/broken.json"}) {
        SCOPED_TRACE(name);
        const Result r = compose(dir.file(name));
        EXPECT_NEAR(r.date_x_mm, 81, 0.01) << "the built-in positions";
        EXPECT_EQ(r.status, std::string(name) == "bank_b/gone.json" ? LayoutStatus::missing : LayoutStatus::bad);
        EXPECT_EQ(r.path, dir.file(name));
        EXPECT_EQ(LAYOUT_STATUS, LayoutStatus::ok) << "the layout in use is judged on its own";
    }
}

}  // namespace
}  // namespace bank_draft
