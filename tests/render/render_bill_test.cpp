// The previews' rendering without a file must give the pixels of the
// composed file rendered, whatever the background and however often the
// scan is kept between renders.
#include "composer_fixture.h"

#include "errors.h"
#include "render/raster.h"
#include "render/test_images.h"

#include <filesystem>
#include <fstream>

namespace bank_draft {
namespace {

using testing::ComposerTest;
using testing::ImageKind;
using testing::layout_in_use;

// A scan with detail in every pixel, so that any difference in how it is
// drawn shows.
void write_patterned_pnm(const std::string& path, int w, int h, int seed)
{
    // The header is text but the samples are raw bytes, so the stream must be binary: a text
    // stream on Windows would turn each byte of value 10 into two and shift the pixels after it.
    std::ofstream f(path, std::ios::binary);
    f << "P6\n" << w << " " << h << "\n255\n";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The stripes alternate every 3 columns and 5 rows. At x=4, y=5 the sum is 1+1+seed:
            // with seed 0 it is even and adds nothing, with seed 1 it is odd and adds 90, so seeds
            // of different parity change the green of every pixel.
            const int stripe = ((x / 3 + y / 5 + seed) % 2) * 90;
            f.put(static_cast<char>((x * 7 + seed) % 256));
            f.put(static_cast<char>((y * 5 + stripe) % 256));
            f.put(static_cast<char>((x ^ y) % 256));
        }
}

// The reference way: compose to a temporary file, then rasterise that. The returned image is built
// before the local TempFile is destroyed, so the file is still held while it is read.
RgbImage through_file(const DraftView& record, double dpi)
{
    const TempFile file = compose_bill(record, layout_in_use(), true);
    return render_pdf_page(file.path(), dpi);
}

// The shape is asserted first, stride included, because the buffers are compared as a whole. A
// failed ASSERT leaves only this helper, and the calling test goes on.
void expect_same_pixels(const RgbImage& got, const RgbImage& want)
{
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    ASSERT_EQ(got.stride, want.stride);
    EXPECT_TRUE(got.pixels == want.pixels);
}

struct Background {
    const char* name;
    const char* layout;  // empty: none, the default scan
    // A plain function pointer, so the lambdas given for it below must capture nothing.
    void (*write)(const std::string& dir);
};

// GoogleTest finds this by the argument's namespace and prints the name for a failing parameter
// instead of its raw bytes.
void PrintTo(const Background& b, std::ostream* os) { *os << b.name; }

class RenderBillTest : public ComposerTest, public ::testing::WithParamInterface<Background> {};

TEST_P(RenderBillTest, SamePixelsAsTheComposedFile)
{
    const Background& b = GetParam();
    // The first character decides: an empty string starts with its terminating zero, so no layout
    // file is written.
    if (*b.layout)
        dir.write("form_layout.json", b.layout);
    // The image goes beside the layout, which names it by a relative path, and must be there
    // before the first render.
    b.write(dir.path());
    DraftView record = full_record();
    record.set("drawer_name", std::string("\u738B\u5C0F\u660E Nguy\u1EC5n"));  // shaped and embedded glyphs
    // The 200 dpi pass begins with whatever the 150 dpi pass kept, so a scan kept for one
    // resolution must not spoil another.
    for (double dpi : {150.0, 200.0}) {
        SCOPED_TRACE(dpi);
        const RgbImage want = through_file(record, dpi);
        expect_same_pixels(render_bill(record, layout_in_use(), dpi), want);
        expect_same_pixels(render_bill(record, layout_in_use(), dpi), want);  // the kept scan
    }
}

INSTANTIATE_TEST_SUITE_P(
    Backgrounds, RenderBillTest,
    ::testing::Values(
        Background{"sample_scan", "",
                   [](const std::string& d) {
                       // copy_file without options fails if the target exists, so the test folder
                       // must not hold a form_scan.png yet.
                       std::filesystem::copy_file(std::string(VELMORA_EXAMPLES_DIR) + "/form_scan.png",
                                                  d + "/form_scan.png");
                   }},
        Background{"patterned", R"({"image": "p.pnm", "fields": {"date": {}, "payee_name": {"x_mm": 20}}})",
                   [](const std::string& d) { write_patterned_pnm(d + "/p.pnm", 301, 197, 0); }},
        Background{"jpeg", R"({"image": "b.jpg", "fields": {"date": {}}})",
                   [](const std::string& d) { testing::write_jpeg(d + "/b.jpg", 40, 30, 200, 180, 20); }},
        Background{"transparent_png", R"({"image": "t.png", "fields": {"date": {}}})",
                   [](const std::string& d) {
                       testing::write_image(d + "/t.png", ImageKind::transparent_png, 40, 30, 10, 20, 30);
                   }},
        Background{"none", R"({"fields": {"date": {}}})", [](const std::string&) {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The scan is read on every render: a file changed in place, even to the
// same size, is drawn as it now is.
TEST_F(ComposerTest, AChangedScanIsSeenAtOnce)
{
    dir.write("form_layout.json", R"({"image": "p.pnm", "fields": {"date": {}}})");
    const std::string scan = dir.file("p.pnm");
    // Seeds 0 and 1 give files of the same length, 14 header bytes and 120 x 80 x 3 = 28800 of
    // pixels, so the size cannot tell them apart.
    write_patterned_pnm(scan, 120, 80, 0);
    const RgbImage first = render_bill(full_record(), layout_in_use(), 150);
    write_patterned_pnm(scan, 120, 80, 1);
    const RgbImage second = render_bill(full_record(), layout_in_use(), 150);
    EXPECT_FALSE(first.pixels == second.pixels);
    expect_same_pixels(second, through_file(full_record(), 150));

    // With the scan gone the two ways must still agree, so a copy kept from the render above may
    // not stand in for it.
    std::filesystem::remove(scan);
    expect_same_pixels(render_bill(full_record(), layout_in_use(), 150), through_file(full_record(), 150));
}

// A drawer's own layout, with its image beside it, gives the same pixels too.
TEST_F(ComposerTest, ADrawersOwnLayoutRendersAsItsComposition)
{
    // The folder must come first: an ofstream creates a file but not its directories.
    std::filesystem::create_directory(dir.file("own"));
    write_patterned_pnm(dir.file("own/p.pnm"), 150, 90, 2);
    dir.write("own/l.json", R"({"image": "p.pnm", "fields": {"date": {}, "payee_name": {"x_mm": 20}}})");
    const std::string own = dir.file("own/l.json");
    LoadedLayout found = load_form_layout_at(own);
    ASSERT_EQ(found.status, LayoutStatus::ok);
    // The layout is moved out of found, so found.layout must not be read after this line.
    const BillLayout layout{own, dir.file("own"), found.status, std::move(found.layout), "", std::int64_t{1}};
    const TempFile file = compose_bill(full_record(), layout, true);
    expect_same_pixels(render_bill(full_record(), layout, 150), render_pdf_page(file.path(), 150));
}

TEST_F(ComposerTest, ABrokenScanFailsAsTheCompositionDoes)
{
    dir.write("form_layout.json", R"({"image": "p.pnm", "fields": {"date": {}}})");
    write_patterned_pnm(dir.file("p.pnm"), 120, 80, 0);
    render_bill(full_record(), layout_in_use(), 150);  // a good scan kept first
    // The header promises 28800 bytes of pixels and only 5 follow.
    dir.write("p.pnm", "P6\n120 80\n255\nshort");
    try {
        render_bill(full_record(), layout_in_use(), 150);
        ADD_FAILURE() << "a broken scan was drawn";
    } catch (const Error& e) {
        // The message must name the scan by its full path. An exception of another type is not
        // caught here and fails the test.
        EXPECT_NE(std::string(e.what()).find(dir.file("p.pnm")), std::string::npos) << e.what();
    }
    EXPECT_EQ(temp_files(), 0);
}

}  // namespace
}  // namespace bank_draft
