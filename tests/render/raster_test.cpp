/*
 * Tests turning a composed bill into pixels, scaling such pixels, and the temporary files that
 * hold the PDF in between. The page tests write a background scan before they call compose_bill,
 * then render the file it returns; that TempFile must stay in scope until rendering is done,
 * because its destructor removes the file. The scaling test works on an image in memory. The last
 * tests check when temporary files are removed and where they are put.
 */
#include "composer_fixture.h"

#include "app_paths.h"
#include "settings.h"
#include "errors.h"
#include "render/lanczos_scaler.h"
#include "render/raster.h"
#include "render/temp_file.h"
#include "render/test_images.h"

#include <algorithm>

#include <unistd.h>

namespace bank_draft {
namespace {

using testing::ComposerTest;
using testing::layout_in_use;

TEST_F(ComposerTest, PageRendersAtTheAskedResolution)
{
    testing::write_image(dir.file("form_scan.png"), testing::ImageKind::png, 40, 20, 255, 0, 0);
    TempFile pdf = compose_bill(full_record(), layout_in_use(), true);
    // The sizes belong to one page: 1034 / 150 and 1378 / 200 are both about 6.89 inches. At 72
    // dpi whole pixels are coarser, and 497 / 72 gives 6.90.
    const std::tuple<double, int, int> cases[] = {{150, 1034, 680}, {200, 1378, 906}, {72, 497, 326}};
    for (const auto& [dpi, w, h] : cases) {
        RgbImage img = render_pdf_page(pdf.path(), dpi);
        EXPECT_EQ(img.width, w) << dpi;
        EXPECT_EQ(img.height, h) << dpi;
        EXPECT_EQ(img.stride, 3 * w);
        ASSERT_EQ(img.pixels.size(), static_cast<std::size_t>(img.stride) * h);
    }
    // The red background fills the page right into the corners.
    RgbImage img = render_pdf_page(pdf.path(), 150);
    // Two pixels in from the bottom right corner. A white margin there would fail the check on
    // green, which must stay below 60.
    const unsigned char* corner = img.row(img.height - 2) + 3 * (img.width - 2);
    EXPECT_GT(corner[0], 200);
    EXPECT_LT(corner[1], 60);
}

TEST_F(ComposerTest, AlignedRowsHoldTheSamePixels)
{
    testing::write_image(dir.file("form_scan.png"), testing::ImageKind::png, 40, 20, 255, 0, 0);
    TempFile pdf = compose_bill(full_record(), layout_in_use(), true);
    // 497 pixels make rows of 1491 bytes: aligned to 4 they are 1492 apart.
    const RgbImage packed = render_pdf_page(pdf.path(), 72);
    const RgbImage aligned = render_pdf_page(pdf.path(), 72, 4);
    ASSERT_EQ(aligned.width, packed.width);
    ASSERT_EQ(aligned.height, packed.height);
    EXPECT_EQ(aligned.stride, 1492);
    // The last row carries its padding too, so the buffer is exactly stride times height.
    ASSERT_EQ(aligned.pixels.size(), static_cast<std::size_t>(aligned.stride) * aligned.height);
    // Only the 3 * width bytes of colour are compared; the value of the padding byte is left open.
    for (int y = 0; y < packed.height; ++y)
        ASSERT_TRUE(std::equal(packed.row(y), packed.row(y) + 3 * packed.width, aligned.row(y))) << "row " << y;
}

TEST_F(ComposerTest, TransparentScanLiesOnWhite)
{
    // The scan's colour is black, so a renderer that ignored transparency would show 0 here and
    // not 255.
    testing::write_image(dir.file("form_scan.png"), testing::ImageKind::transparent_png, 40, 20, 0, 0, 0);
    TempFile pdf = compose_bill(full_record(), layout_in_use(), true);
    RgbImage img = render_pdf_page(pdf.path(), 72);
    const unsigned char* corner = img.row(2) + 3 * 2;
    EXPECT_EQ(corner[0], 255) << "transparent areas must not turn black";
    EXPECT_EQ(corner[1], 255);
    EXPECT_EQ(corner[2], 255);
}

TEST_F(ComposerTest, RenderingFailuresAreErrors)
{
    // A damaged file, an absent file and bytes that are no image must all end in the same Error
    // type.
    dir.write("broken.pdf", "%PDF-1.4 not really");
    EXPECT_THROW(render_pdf_page(dir.file("broken.pdf"), 150), Error);
    EXPECT_THROW(render_pdf_page(dir.file("absent.pdf"), 150), Error);
    EXPECT_THROW(decode_image(dir.read("broken.pdf")), Error);
}

TEST(LanczosTest, ScalesToTheExactSizeAndKeepsFlatColour)
{
    RgbImage src;
    src.width = 1034;
    src.height = 680;
    src.stride = src.width * 3;
    src.pixels.assign(static_cast<std::size_t>(src.stride) * src.height, 0);
    // Each channel has its own value, so swapped channels would be noticed.
    for (std::size_t i = 0; i < src.pixels.size(); i += 3) {
        src.pixels[i] = 10;
        src.pixels[i + 1] = 128;
        src.pixels[i + 2] = 250;
    }
    // From 1034 x 680 the first size shrinks the image and the second enlarges it, so both
    // directions are covered.
    for (auto [w, h] : {std::pair{992, 651}, std::pair{1736, 1140}}) {
        RgbImage out = scale_lanczos(src, w, h);
        EXPECT_EQ(out.width, w);
        EXPECT_EQ(out.height, h);
        ASSERT_EQ(out.pixels.size(), static_cast<std::size_t>(w) * h * 3);
        const unsigned char* mid = out.row(h / 2) + 3 * (w / 2);
        EXPECT_NEAR(mid[0], 10, 1);
        EXPECT_NEAR(mid[1], 128, 1);
        EXPECT_NEAR(mid[2], 250, 1);
    }
    // An image without pixels and a target width of zero are refused with an Error.
    EXPECT_THROW(scale_lanczos(RgbImage{}, 10, 10), Error);
    EXPECT_THROW(scale_lanczos(src, 0, 10), Error);
}

TEST_F(ComposerTest, TempFileIsRemovedUnlessReleased)
{
    std::string kept;
    {
        TempFile a(".pdf");
        TempFile b(".pdf");
        EXPECT_NE(a.path(), b.path());
        EXPECT_TRUE(std::filesystem::exists(a.path()));
        // release gives up ownership and returns the path, so at the closing brace only the file
        // of `a` is removed. The test then has to delete the kept file itself.
        kept = b.release();
    }
    EXPECT_EQ(temp_files(), 1);
    EXPECT_TRUE(std::filesystem::exists(kept));
    std::filesystem::remove(kept);
}

// What a killed run left is taken away by the next start on the same
// application directory, and only by that one.
TEST_F(ComposerTest, ASweepTakesOnlyThisDirectorysLeftovers)
{
    const testing::TempAppDir other;
    // The owner must be set before the file is created, and set back before the sweep, which goes
    // by the owner in force. Releasing the file at once keeps it on disk, as a killed run would.
    set_temp_file_owner(app_dir_key(other.path()));
    const std::string theirs = TempFile(".pdf").release();
    set_temp_file_owner(app_dir_key(dir.path()));
    const std::string mine = TempFile(".pdf").release();
    sweep_temp_files();
    EXPECT_FALSE(std::filesystem::exists(mine));
    EXPECT_TRUE(std::filesystem::exists(theirs));
    // The sweep leaves this file alone, so the test removes it.
    std::filesystem::remove(theirs);
}

// Someone else's link in place of the user's folder is not followed.
TEST_F(ComposerTest, AFolderThatIsNotTheUsersOwnIsNotUsed)
{
    namespace fs = std::filesystem;
    const fs::path trap = dir.file("trap");
    fs::create_directory(trap);
    // The link takes the name of the user's folder and must be there before the TempFile is made.
    // The file then has to land directly in the temporary directory, and the empty trap shows that
    // nothing was written through the link.
    fs::create_directory_symlink(trap, fs::path(tmp()) / ("velmora-" + std::to_string(geteuid())));
    TempFile f(".pdf");
    EXPECT_EQ(fs::path(f.path()).parent_path(), fs::path(tmp()));
    EXPECT_TRUE(fs::is_empty(trap));
}

}  // namespace
}  // namespace bank_draft
