// A layout written before rows of cells and sheet sizes existed composes,
// previews and prints exactly as it did then: the files in data/old_layout
// were composed by the program of that time from its form_layout.json.
#include "composer_fixture.h"

#include "render/calibration_page.h"
#include "render/raster.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace bank_draft {
namespace {

using testing::ComposerTest;
using testing::layout_in_use;

const std::filesystem::path OLD = std::filesystem::path(VELMORA_TEST_DATA_DIR) / "old_layout";

std::string bytes_of(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// FNV-1a: enough to tell one page's pixels from another's.
std::uint64_t pixel_hash(const RgbImage& img)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (int y = 0; y < img.height; ++y)
        for (int i = 0; i < img.width * 3; ++i) {
            h ^= img.pixels[static_cast<std::size_t>(y) * img.stride + i];
            h *= 0x100000001b3ULL;
        }
    return h;
}

class OldLayoutTest : public ComposerTest {
protected:
    void SetUp() override
    {
        ComposerTest::SetUp();
        for (const char* name : {"form_layout.json", "old_scan.png"})
            std::filesystem::copy_file(OLD / name, dir.file(name));
        ASSERT_EQ(layout_in_use().status, LayoutStatus::ok);
    }
};

TEST_F(OldLayoutTest, ItsBillAndCalibrationPageAreTheSameBytes)
{
    struct Case {
        const char* golden;
        std::string got;
    };
    const Case cases[] = {
        {"old_layout_bill.pdf", bytes_of(compose_bill(full_record(), layout_in_use(), false).path())},
        {"old_layout_bill_bg.pdf", bytes_of(compose_bill(full_record(), layout_in_use(), true).path())},
        {"old_layout_calibration.pdf", bytes_of(compose_calibration_page(layout_in_use().layout).path())},
    };
    for (const Case& c : cases) {
        const std::string want = bytes_of((OLD / c.golden).string());
        ASSERT_FALSE(want.empty()) << c.golden;
        EXPECT_TRUE(c.got == want) << c.golden << ": " << c.got.size() << " bytes against " << want.size();
    }
}

TEST_F(OldLayoutTest, ItsPreviewIsTheSamePixels)
{
    const RgbImage preview = render_bill(full_record(), layout_in_use(), 150.0);
    EXPECT_EQ(preview.width, 1034);
    EXPECT_EQ(preview.height, 680);
    EXPECT_EQ(pixel_hash(preview), 0xaa22ceb623671d67ULL);
}

}  // namespace
}  // namespace bank_draft
