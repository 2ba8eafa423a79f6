/*
 * Composes bills with names in many scripts and checks both the text read back from the PDF and
 * the look of the rendered page. The parameterised test turns the page into a Coverage and
 * compares it pixel by pixel with a second one, drawn straight from a font file at the same
 * position, size and resolution. Each test has its layout file written before it composes, because
 * the expected positions and the number of texts follow from that layout. The remaining tests
 * cover the order of mixed-direction text, colour emoji, and characters that no font can draw.
 */
#include "composer_fixture.h"
#include "render/field_names.h"

#include "errors.h"
#include "render/raster.h"
#include "render/temp_file.h"
#include "translations.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb.h>

#include <cmath>
#include <memory>

namespace bank_draft {
namespace {

using testing::ComposerTest;
using testing::layout_in_use;
using testing::PdfContents;
using testing::read_pdf;

constexpr double DPI = 200.0;
constexpr double X_MM = 10.0;
constexpr double Y_MM = 40.0;  // baseline, from the top
constexpr double SIZE = 24.0;
const std::string NOTO = "/usr/share/fonts/truetype/noto/";

// Ink coverage 0..1 per pixel of a page.
struct Coverage {
    int width = 0;
    int height = 0;
    // Rows from the top, width values each and no padding, so its size must be width * height;
    // at() checks no bounds.
    std::vector<float> ink;
    float& at(int x, int y) { return ink[static_cast<std::size_t>(y) * width + x]; }
    double total() const
    {
        double s = 0;
        for (float v : ink)
            s += v;
        return s;
    }
};

// The blue text of the composed page as coverage: blue on white keeps blue
// at 255 and lowers red and green with the ink.
Coverage page_coverage(const std::string& pdf)
{
    RgbImage img = render_pdf_page(pdf, DPI);
    Coverage c{img.width, img.height, std::vector<float>(static_cast<std::size_t>(img.width) * img.height)};
    // Red alone gives the ink: 255 on white is 0, 0 under full blue is 1, and 128 on an edge is
    // about 0.5.
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            c.at(x, y) = 1.0f - img.row(y)[3 * x] / 255.0f;
    return c;
}

// The same text shaped by HarfBuzz alone (direction and script guessed from
// the text) and rasterised glyph by glyph by FreeType, from the same font.
Coverage reference_coverage(const std::string& font_file, int index, const std::string& text, int width, int height)
{
    Coverage c{width, height, std::vector<float>(static_cast<std::size_t>(width) * height)};
    FT_Library lib = nullptr;
    FT_Init_FreeType(&lib);
    // Declared before face_guard so that it is destroyed after it: a face must be released before
    // its library.
    std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> lib_guard(lib, &FT_Done_FreeType);
    FT_Face face = nullptr;
    if (FT_New_Face(lib, font_file.c_str(), index, &face) != 0)
        throw std::runtime_error("cannot open " + font_file);
    std::unique_ptr<FT_FaceRec_, decltype(&FT_Done_Face)> face_guard(face, &FT_Done_Face);
    // The size is in 64ths of a point, so 24 becomes 1536; a width of 0 means the same as the
    // height. At 200 dpi the em is about 66.7 pixels.
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(SIZE * 64), static_cast<FT_UInt>(DPI), static_cast<FT_UInt>(DPI));

    hb_blob_t* blob = hb_blob_create_from_file(font_file.c_str());
    hb_face_t* hface = hb_face_create(blob, static_cast<unsigned>(index));
    hb_font_t* hfont = hb_font_create(hface);
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf8(buf, text.c_str(), -1, 0, -1);
    // One buffer has one direction and one script, and is shaped with one font. Text that mixes
    // directions or needs several fonts cannot be compared this way, so such cases name no font.
    hb_buffer_guess_segment_properties(buf);
    hb_shape(hfont, buf, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    // No scale is set on hfont, so HarfBuzz reports positions in font units. With 1000 units to
    // the em, one unit is 24 / 72 * 200 / 1000, about 0.067 pixel.
    const double px_per_unit = SIZE / 72.0 * DPI / hb_face_get_upem(hface);

    double pen_x = X_MM / 25.4 * DPI;
    const double base_y = Y_MM / 25.4 * DPI;
    for (unsigned i = 0; i < n; ++i) {
        const double gx = pen_x + pos[i].x_offset * px_per_unit;
        const double gy = base_y - pos[i].y_offset * px_per_unit;
        // Advanced before the glyph is loaded, so one skipped below still takes up its width and
        // the rest stay in place.
        pen_x += pos[i].x_advance * px_per_unit;
        // After shaping, codepoint holds a glyph index, not a Unicode character. Hinting is off
        // because it would bend the outline to the pixel grid, and bitmaps are off because the
        // translation below needs an outline.
        if (FT_Load_Glyph(face, info[i].codepoint, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
            continue;
        const int ix = static_cast<int>(std::floor(gx));
        const int iy = static_cast<int>(std::floor(gy));
        // The whole pixels go into ix and iy and the fraction into the outline, so that edges get
        // the right grey. The first pen position is 78.74: ix is 78 and the shift 0.74 * 64, cut
        // to 47. The y shift is negated because FreeType's y axis points up.
        FT_Outline_Translate(&face->glyph->outline, static_cast<FT_Pos>((gx - ix) * 64),
                             -static_cast<FT_Pos>((gy - iy) * 64));
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            continue;
        const FT_Bitmap& bm = face->glyph->bitmap;
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned col = 0; col < bm.width; ++col) {
                const int x = ix + face->glyph->bitmap_left + static_cast<int>(col);
                const int y = iy - face->glyph->bitmap_top + static_cast<int>(r);
                // Ink outside the page is left out. Where glyphs overlap, their ink adds up to 1
                // at most: 0.7 and 0.6 give 1.
                if (x >= 0 && y >= 0 && x < width && y < height)
                    c.at(x, y) = std::min(1.0f, c.at(x, y) + bm.buffer[r * bm.pitch + col] / 255.0f);
            }
    }
    hb_buffer_destroy(buf);
    hb_font_destroy(hfont);
    hb_face_destroy(hface);
    hb_blob_destroy(blob);
    return c;
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct NameCase {
    const char* name;
    const char* text;
    std::string font;  // empty: no raster comparison
    int index = 0;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class BillScriptsTest : public ComposerTest, public ::testing::WithParamInterface<NameCase> {
protected:
    void SetUp() override
    {
        ComposerTest::SetUp();
        // The numbers must equal X_MM, Y_MM and SIZE, from which the reference is drawn. With
        // payee_name as the only field, the page holds a single text.
        dir.write("form_layout.json", R"({"fields": {"payee_name": {"x_mm": 10, "y_mm": 40, "size": 24}}})");
    }
};

TEST_P(BillScriptsTest, PrintsAsTypedAndReadsBackInLogicalOrder)
{
    const NameCase& c = GetParam();
    DraftView r = full_record();
    r.set("payee_name", std::string(c.text));
    std::vector<BillProblem> problems;
    TempFile guard = compose_bill(r, layout_in_use(), false, &problems);
    const std::string pdf = guard.path();
    EXPECT_TRUE(problems.empty());

    PdfContents read = read_pdf(pdf);
    ASSERT_EQ(read.texts.size(), 1u);
    EXPECT_EQ(read.texts[0].text, c.text);
    // page_coverage relies on this pure blue: any red in the text would read as missing ink.
    EXPECT_EQ(read.texts[0].color, (std::vector<float>{0.f, 0.f, 1.f}));

    if (c.font.empty())
        return;
    Coverage got = page_coverage(pdf);
    Coverage want = reference_coverage(c.font, c.index, c.text, got.width, got.height);
    // A blank reference would leave inked at 0 and the ratio below without meaning.
    ASSERT_GT(want.total(), 100.0);
    // Two rasterisers disagree a little along every edge, but seldom by half
    // a pixel's ink: pixels that differ that much are a glyph or a mark
    // dropped, moved or taken from another face. A lost hamza makes 8% of the
    // inked pixels of a short name differ; a faithful page stays near 1%.
    int strong = 0;
    int inked = 0;
    for (std::size_t i = 0; i < got.ink.size(); ++i) {
        // Counts missing and surplus ink alike, also where the reference is blank, while inked
        // counts reference pixels only.
        strong += std::abs(got.ink[i] - want.ink[i]) > 0.5f;
        inked += want.ink[i] > 0.5f;
    }
    // The limit lies between the two rates above: of 2000 inked pixels, 20 differing pass and 160
    // fail.
    EXPECT_LT(static_cast<double>(strong) / inked, 0.03) << strong << " of " << inked << " pixels differ";
}

INSTANTIATE_TEST_SUITE_P(
    Names, BillScriptsTest,
    ::testing::Values(
        NameCase{"hamza_on_alef", "\u0623\u062D\u0645\u062F", NOTO + "NotoSansArabic-Bold.ttf"},
        NameCase{"hamza_below_alef", "\u0625\u0628\u0631\u0627\u0647\u064A\u0645", NOTO + "NotoSansArabic-Bold.ttf"},
        NameCase{"hamza_on_waw", "\u0645\u0624\u0633\u0633\u0629", NOTO + "NotoSansArabic-Bold.ttf"},
        NameCase{"hamza_on_ya", "\u0647\u064A\u0626\u0629", NOTO + "NotoSansArabic-Bold.ttf"},
        NameCase{"lam_alef", "\u0633\u0644\u0627\u0645\u0629", NOTO + "NotoSansArabic-Bold.ttf"},
        NameCase{"hebrew_niqqud", "\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD", NOTO + "NotoSansHebrew-Bold.ttf"},
        NameCase{"vietnamese", "Nguy\u1EC5n Th\u1ECB \u00C1nh", NOTO + "NotoSans-Bold.ttf"},
        NameCase{"cjk", "\u738B\u5C0F\u660E", "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"},
        NameCase{"thai", "\u0E2A\u0E21\u0E0A\u0E32\u0E22 \u0E43\u0E08\u0E14\u0E35", NOTO + "NotoSansThai-Bold.ttf"},
        NameCase{"devanagari", "\u0930\u093E\u092E \u0936\u0930\u094D\u092E\u093E", NOTO + "NotoSansDevanagari-Bold.ttf"},
        NameCase{"emoji_with_skin_tone", "Caf\u00E9 \U0001F600\U0001F44D\U0001F3FD X", ""},
        NameCase{"mixed_directions_and_digits", "Ahmed \u0623\u062D\u0645\u062F 2024", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComposerTest, RightToLeftRunsAreLaidOutInVisualOrder)
{
    dir.write("form_layout.json", R"({"fields": {"payee_name": {"x_mm": 10, "y_mm": 40}}})");
    DraftView r = full_record();
    // "Ahmed", an Arabic word, a number: the number after Arabic letters
    // joins their right-to-left run and stands to their left.
    r.set("payee_name", std::string("Ahmed \u0623\u062D\u0645\u062F 2024"));
    PdfContents c = compose_and_read(r, false);
    ASSERT_EQ(c.texts.size(), 1u);
    const auto& x = c.texts[0].char_x_mm;
    // Six for "Ahmed" and its space, four Arabic letters, a space and four digits. The positions
    // follow the typed order, so 6 is the first Arabic letter, 9 the last, and 11 the first digit.
    ASSERT_EQ(x.size(), 15u);
    const double latin = x[0], alef = x[6], dal = x[9], two = x[11];
    EXPECT_LT(latin, two);
    EXPECT_LT(two, dal);
    EXPECT_LT(dal, alef);  // the word itself reads from right to left
}

TEST_F(ComposerTest, ColourEmojiKeepTheirColours)
{
    dir.write("form_layout.json", R"({"fields": {"payee_name": {"x_mm": 10, "y_mm": 40, "size": 24}}})");
    DraftView r = full_record();
    r.set("payee_name", std::string("\U0001F44D\U0001F3FD"));
    TempFile pdf = compose_bill(r, layout_in_use(), false);
    RgbImage img = render_pdf_page(pdf.path(), DPI);
    int coloured = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const unsigned char* p = img.row(y) + 3 * x;
            coloured += p[0] > p[2] + 40;  // warmer than the blue text could be
        }
    // A glyph of this size covers at most some 67 by 67 pixels, about 4400, so 500 asks for a real
    // coloured area and not a few stray pixels.
    EXPECT_GT(coloured, 500);
}

TEST_F(ComposerTest, CharactersNoFontHasAreNamedNeverDroppedSilently)
{
    dir.write("form_layout.json", R"({"fields": {"drawer_name": {"x_mm": 10, "y_mm": 40}, "location": {}}})");
    DraftView r = full_record();
    // U+0378 is unassigned: no font has it.
    r.set("drawer_name", std::string("Ab\u0378c\u0378"));
    // The character occurs twice in the name but is listed once in the message.
    const std::string message = t("layout_field_missing_glyphs", {{"field", layout_field_name("drawer_name")}, {"chars", "U+0378"}});

    // The previews get the page and the problem, to show it in red.
    std::vector<BillProblem> problems;
    TempFile pdf = compose_bill(r, layout_in_use(), false, &problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].field, "drawer_name");
    EXPECT_EQ(problems[0].message, message);
    EXPECT_EQ(read_pdf(pdf.path()).texts[0].text, "Abc");

    // Printing gets no page, and the same reason.
    try {
        compose_bill(r, layout_in_use(), false);
        ADD_FAILURE() << "composed a bill with characters it cannot draw";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
    // The one file is the preview still held by pdf; the refused composition leaves none behind.
    EXPECT_EQ(temp_files(), 1);
}

}  // namespace
}  // namespace bank_draft
