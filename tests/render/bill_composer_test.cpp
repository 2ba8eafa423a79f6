/*
 * Checks the composed bill by writing it as a PDF and reading the page back. A test sets up a
 * record and usually a layout file in its own folder, composes, then compares the texts,
 * positions, faces, sizes and images found with the expected ones. Compositions take the layout
 * from LAYOUT_PATH and LAYOUT_DIR and word their values in the language applied, so those must be
 * set first. Tests of failure and ownership call compose_bill directly, because the TempFile it
 * returns decides how long the PDF stays on disk, and they count the files left behind. The layout
 * warning is state shared by successive compositions, so its test resets it between cases.
 */
#include "composer_fixture.h"
#include "render/field_names.h"

#include "errors.h"
#include "render/test_images.h"
#include "store/number_words.h"
#include "store/text_format.h"
#include "translations.h"

#include "render/raster.h"
#include "render/temp_file.h"

#include <algorithm>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace bank_draft {
namespace {

using testing::ComposerTest;
using testing::layout_in_use;
using testing::DrawnText;
using testing::ImageKind;
using testing::PdfContents;

// Expected positions such as 131.764 are themselves rounded to a thousandth of a millimetre, so
// exact equality would fail on harmless rounding.
constexpr double TOL_MM = 0.01;

// One text as it should appear on the page, in drawing order. The height is counted from the
// bottom edge, while the texts read back and the layout entries count from the top; expect_runs
// converts between the two.
struct Expected {
    std::string text;
    double x_mm;
    double y_mm_from_bottom;
    const char* font;
    double size;
};

// Compares the texts one by one in the order they were drawn, so a swapped pair fails even when
// both are placed correctly.
void expect_runs(const PdfContents& c, const std::vector<Expected>& want)
{
    // A different count stops here, because the loop indexes both lists with the same number. The
    // assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(c.texts.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const DrawnText& got = c.texts[i];
        SCOPED_TRACE("run " + std::to_string(i + 1) + " " + want[i].text);
        EXPECT_EQ(got.text, want[i].text);
        EXPECT_NEAR(got.x_mm, want[i].x_mm, TOL_MM);
        // The page is 115 mm high, so an expected 99 mm from the bottom must read back as 16 mm
        // from the top.
        EXPECT_NEAR(got.y_mm, 115.0 - want[i].y_mm_from_bottom, TOL_MM);
        EXPECT_EQ(got.font, want[i].font);
        EXPECT_NEAR(got.size, want[i].size, 1e-3);
    }
}

TEST_F(ComposerTest, PageIsOneBlue175By115Page)
{
    PdfContents c = compose_and_read(full_record(), false);
    EXPECT_EQ(c.pages, 1);
    // 175 mm x 72 / 25.4 is 496.063 pt, and 115 mm gives 325.984 pt in the same way.
    EXPECT_NEAR(c.width_pt, 496.063, 0.001);
    EXPECT_NEAR(c.height_pt, 325.984, 0.001);
    ASSERT_FALSE(c.texts.empty());
    for (const auto& t : c.texts)
        EXPECT_EQ(t.color, (std::vector<float>{0.f, 0.f, 1.f})) << t.text;
}

// With no layout file the built-in positions apply. The order of the list is part of what is
// checked, and the same value may stand in several places: the amount and the currency twice, the
// account number twice.
TEST_F(ComposerTest, BuiltinTablePlacesEighteenValues)
{
    const std::string acc = format_account("12345678901234567890");
    const std::string amount = "#1,234.500#";
    const std::string words = number_to_words(1234.5, "en");
    // The two x positions derived from points work out as 365 x 25.4 / 72 + 3 = 131.764 mm for the
    // amounts and 420 x 25.4 / 72 + 3 = 151.167 mm for the currency.
    const char* B = "Helvetica-Bold";
    const char* R = "Helvetica";
    // Entries 6 to 9 sit on a base in points (365 pt, 420 pt) plus 3 mm.
    expect_runs(compose_and_read(full_record(), false),
                {{"Sfax", 81, 99, B, 9},
                 {"15/01/2024", 81, 95, B, 9},
                 {"15/04/2024", 53, 101, B, 9},
                 {acc, 50, 86, B, 9},
                 {"Societe Alpha", 78, 73, B, 9},
                 {amount, 131.764, 87, B, 9},
                 {amount, 131.764, 73, B, 9},
                 {"TND", 151.167, 73, B, 9},
                 {"TND", 151.167, 87, B, 9},
                 {words, 13, 64, B, 9},
                 {"Sfax", 13, 56, B, 9},
                 {"15/01/2024", 35, 56, B, 9},
                 {"15/04/2024", 60, 56, B, 9},
                 {acc, 63, 38, B, 9},
                 {"Banque du Sud", 113, 45, B, 9},
                 {"Avenue Bourguiba", 113, 42, R, 7},
                 {"Beta SARL", 63, 27, B, 9},
                 {"Zone industrielle", 63, 24, R, 7}});
}

// A zero amount is left blank instead of being printed as zero. Of the 18 built-in values the two
// figures and the amount in words disappear, which leaves 15; the currency does not depend on the
// amount and stays in both places.
TEST_F(ComposerTest, ZeroAmountKeepsTheCurrencyTwice)
{
    for (const char* lang : {"en", "fr"}) {
        apply_language(lang);
        DraftView r = full_record();
        r.set("amount", 0.0);
        PdfContents c = compose_and_read(r, false);
        EXPECT_EQ(c.texts.size(), 15u);
        EXPECT_EQ(std::count_if(c.texts.begin(), c.texts.end(), [](const auto& t) { return t.text == "TND"; }), 2);
        for (const auto& t : c.texts)
            EXPECT_EQ(t.text.find('#'), std::string::npos) << t.text;
    }
}

TEST_F(ComposerTest, FrenchAmountOnTheBill)
{
    apply_language("fr");
    PdfContents c = compose_and_read(full_record(), false);
    // French drops the thousands separator and uses a decimal comma, still with three decimals.
    // Both figures on the bill must follow the language.
    EXPECT_EQ(std::count_if(c.texts.begin(), c.texts.end(), [](const auto& t) { return t.text == "#1234,500#"; }), 2);
}

// Texts follow the order of the file, not of the built-in table. Of the seven entries five are
// drawn: nothing_here names no field, and amount_2_2 is skipped because only one _2 suffix marks a
// second placement. A number given as text, "120.5", is accepted, a missing size means 9 pt, a
// missing bold means bold, and 0 counts as false.
TEST_F(ComposerTest, LayoutFieldsInFileOrderWithTheirSizesAndWeights)
{
    dir.write("form_layout.json", R"({"fields": {
        "due_date": {"x_mm": 20, "y_mm": 10},
        "amount": {"x_mm": "120.5", "y_mm": 30, "size": 12},
        "nothing_here": {"x_mm": 1, "y_mm": 1},
        "amount_2": {"x_mm": 10, "y_mm": 100.25, "size": 7, "bold": false},
        "amount_2_2": {"x_mm": 50, "y_mm": 50},
        "serial": {"x_mm": 5, "y_mm": 5, "bold": 0},
        "account_number_2": {"x_mm": 40, "y_mm": 60, "size": 8}}})");
    const char* B = "Helvetica-Bold";
    const char* R = "Helvetica";
    expect_runs(compose_and_read(full_record(), false),
                {{"15/04/2024", 20, 105, B, 9},
                 {"#1,234.500#", 120.5, 85, B, 12},
                 {"#1,234.500#", 10, 14.75, R, 7},
                 {"BD-20240115093005", 5, 110, R, 9},
                 {format_account("12345678901234567890"), 40, 55, B, 8}});
    EXPECT_EQ(layout_in_use().status, LayoutStatus::ok);
    EXPECT_TRUE(shown.empty());
}

TEST_F(ComposerTest, AFilePlacingNoFieldOfTheBillIsBadAndTheBillKeepsItsValues)
{
    // The settings file chosen as a layout, or a layout emptied of fields:
    // read as it is, it would give a bill with no value on it.
    const std::size_t builtin = compose_and_read(full_record(), false).texts.size();
    // The first text has no fields member at all, the second an empty one. Both must be reported
    // as bad and fall back to the built-in positions, so the number of texts equals the count
    // taken before any layout file existed.
    for (const char* text : {R"({"language": "en", "layout_path": "x.json", "print_offset_x_mm": 0})",
                             R"({"image": "blank.png", "fields": {}})"}) {
        dir.write("form_layout.json", text);
        PdfContents c = compose_and_read(full_record(), false);
        EXPECT_EQ(layout_in_use().status, LayoutStatus::bad) << text;
        EXPECT_EQ(c.texts.size(), builtin) << text;
    }
}

TEST_F(ComposerTest, DialogRecordWithoutSerialOrCurrency)
{
    // An entry without members is still a valid placement, so what is missing from the page is due
    // to the record alone. Absent serial and currency and the words of a zero amount draw nothing,
    // not even an empty text, and only the date remains.
    dir.write("form_layout.json", R"({"fields": {"serial": {}, "currency": {}, "amount_words": {}, "date": {}}})");
    DraftView r = full_record();
    r.set("serial", std::monostate{});
    r.set("currency", std::monostate{});
    r.set("amount", 0.0);
    PdfContents c = compose_and_read(r, false);
    ASSERT_EQ(c.texts.size(), 1u);
    EXPECT_EQ(c.texts[0].text, "15/01/2024");
}

// One combination of layout, request and image files on disk, with whether a background should
// result.
struct BackgroundCase {
    const char* name;
    std::string layout;  // empty: no layout file
    bool show_bg;
    std::vector<std::string> images_present;
    bool expect_image;
};

// Lets GoogleTest name the case in its messages instead of dumping the bytes of the struct. It
// must stay in the namespace of the type to be found.
void PrintTo(const BackgroundCase& c, std::ostream* os) { *os << c.name; }

class BackgroundTest : public ComposerTest, public ::testing::WithParamInterface<BackgroundCase> {};

TEST_P(BackgroundTest, DrawnFirstAndOnlyWhenAsked)
{
    const auto& c = GetParam();
    if (!c.layout.empty())
        dir.write("form_layout.json", c.layout);
    for (const auto& name : c.images_present)
        testing::write_image(dir.file(name), ImageKind::png, 8, 5, 250, 240, 230);
    PdfContents pdf = compose_and_read(full_record(), c.show_bg);
    EXPECT_EQ(pdf.images, c.expect_image ? 1 : 0);
    // The image has to come before every text, or it would cover the values.
    if (c.expect_image) {
        EXPECT_EQ(pdf.calls.front(), "image");
    }
    // The values are drawn whether or not a background was wanted or found.
    EXPECT_FALSE(pdf.texts.empty());
}

// form_scan.png is the default only while no layout places fields: no file, an empty object or an
// unusable one. Once a layout places a field, only the image it names counts, so an absent
// gone.png draws nothing, without an error and without falling back to the form_scan.png beside
// it. The last argument turns each case name into part of the test name, so names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackgroundTest,
    ::testing::Values(
        BackgroundCase{"default_scan_without_layout", "", true, {"form_scan.png"}, true},
        BackgroundCase{"default_scan_with_empty_object", "{}", true, {"form_scan.png"}, true},
        BackgroundCase{"default_scan_with_bad_layout", "[]", true, {"form_scan.png"}, true},
        BackgroundCase{"not_asked", R"({"image": "mine.png", "fields": {"date": {}}})", false, {"mine.png"}, false},
        BackgroundCase{"not_asked_default", "", false, {"form_scan.png"}, false},
        BackgroundCase{"layout_image", R"({"image": "mine.png", "fields": {"date": {}}})", true, {"mine.png"}, true},
        BackgroundCase{"layout_image_absent", R"({"image": "gone.png", "fields": {"date": {}}})", true,
                       {"form_scan.png"}, false},
        BackgroundCase{"no_scan_anywhere", "", true, {}, false},
        // A layout that names no image draws none, even beside a form_scan.png.
        BackgroundCase{"layout_without_image", R"({"fields": {"date": {}}})", true, {"form_scan.png"}, false},
        BackgroundCase{"layout_image_not_text", R"({"image": 3, "fields": {"date": {}}})", true, {"form_scan.png"},
                       false}),
    [](const auto& info) { return std::string(info.param.name); });

// A relative image name is looked up in LAYOUT_DIR.
TEST_F(ComposerTest, ImageIsResolvedAgainstTheLayoutFolderOrTakenAsAbsolute)
{
    std::filesystem::create_directory(dir.file("forms"));
    testing::write_image(dir.file("forms/scan.png"), ImageKind::png, 8, 5, 1, 2, 3);
    dir.write("forms/l.json", R"({"image": "scan.png", "fields": {"date": {}}})");
    LAYOUT_PATH = dir.file("forms/l.json");
    LAYOUT_DIR = dir.file("forms");
    EXPECT_EQ(compose_and_read(full_record(), true).images, 1);

    dir.write("forms/l.json", R"({"image": ")" + dir.file("forms/scan.png") + R"(", "fields": {"date": {}}})");
    // No scan.png lies directly in this folder, so the image can now be found only if its absolute
    // path is taken as it stands.
    LAYOUT_DIR = dir.path();
    EXPECT_EQ(compose_and_read(full_record(), true).images, 1);
}

TEST_F(ComposerTest, BackgroundFormats)
{
    testing::write_image(dir.file("a.png"), ImageKind::png, 8, 5, 10, 20, 30);
    testing::write_jpeg(dir.file("b.jpg"), 8, 5, 10, 20, 30);
    testing::write_image(dir.file("c.pnm"), ImageKind::pnm, 8, 5, 10, 20, 30);
    for (const char* name : {"a.png", "b.jpg", "c.pnm"}) {
        dir.write("form_layout.json", std::string(R"({"image": ")") + name + R"(", "fields": {"date": {}}})");
        PdfContents c = compose_and_read(full_record(), true);
        // One image followed by one text is the whole page, so a format drawn twice or after the
        // text fails as well.
        EXPECT_EQ(c.calls, (std::vector<std::string>{"image", "text"})) << name;
    }
}

// An image that exists but cannot be decoded is an error, unlike an absent one, which is simply
// not drawn. The contents break at different depths, from no signature to a valid header with bad
// data, so that each stage of reading has to fail cleanly.
TEST_F(ComposerTest, UnreadableBackgroundFailsAndLeavesNoFile)
{
    testing::write_image(dir.file("good.png"), ImageKind::png, 40, 30, 1, 2, 3);
    const std::string png = dir.read("good.png");
    testing::write_jpeg(dir.file("good.jpg"), 40, 30, 1, 2, 3);
    const std::string jpeg = dir.read("good.jpg");
    const std::string bad[] = {
        "this is not an image",
        "",
        png.substr(0, 8),                           // the signature alone
        png.substr(0, 33) + std::string(200, 'x'),  // signature and header, then garbage
        jpeg.substr(0, 20),                         // truncated JPEG
    };
    for (const auto& content : bad) {
        dir.write("form_scan.png", content);
        try {
            compose_bill(full_record(), layout_in_use(), true);
            ADD_FAILURE() << "accepted " << content.size() << " bytes";
        } catch (const Error& e) {
            // The message must carry the full path, so the user can tell which file to replace.
            EXPECT_NE(std::string(e.what()).find(dir.file("form_scan.png")), std::string::npos) << e.what();
        }
        // Counted after every attempt: a failed composition must not leave a partial PDF in the
        // temporary folder.
        EXPECT_EQ(temp_files(), 0);
    }
    // Without a background the same page composes.
    {
        // The broken scan is still on disk, so this also shows that it is not read when no
        // background is asked for. The returned TempFile owns the PDF: one file exists inside this
        // block and none after it.
        const TempFile bill = compose_bill(full_record(), layout_in_use(), false);
        EXPECT_EQ(temp_files(), 1);
    }
    EXPECT_EQ(temp_files(), 0);
}

// A FIFO would block the open and /dev/zero would be read without end.
TEST_F(ComposerTest, ABackgroundThatIsNotAFileFailsAtOnce)
{
    namespace fs = std::filesystem;
    ASSERT_EQ(mkfifo(dir.file("fifo.png").c_str(), 0600), 0);
    // The link makes the check follow the name to its target; looking at the link alone would not
    // reveal a device.
    fs::create_symlink("/dev/zero", dir.file("zero.png"));
    fs::create_directory(dir.file("folder.png"));
    for (const char* name : {"fifo.png", "zero.png", "folder.png"}) {
        dir.write("form_layout.json", std::string(R"({"image": ")") + name + R"(", "fields": {"date": {}}})");
        try {
            compose_bill(full_record(), layout_in_use(), true);
            ADD_FAILURE() << "accepted " << name;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(dir.file(name)), std::string::npos) << e.what();
        }
        EXPECT_EQ(temp_files(), 0);
    }
}

// 20000 x 20000 pixels in a small file would take over a gigabyte decoded.
TEST_F(ComposerTest, AnImageBeyondThePixelLimitIsRefusedFromItsHeader)
{
    testing::write_bilevel_png(dir.file("form_scan.png"), 20000, 20000);
    // Under 1 MiB on disk, so a limit on the file size would let this image through; only its 400
    // million pixels give it away.
    EXPECT_LT(std::filesystem::file_size(dir.file("form_scan.png")), 1u << 20);
    try {
        compose_bill(full_record(), layout_in_use(), true);
        ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
        // The message states both dimensions, which therefore have to be known without decoding
        // the pixels.
        EXPECT_EQ(e.what(), t("preview_image_too_large",
                              {{"path", dir.file("form_scan.png")}, {"w", std::int64_t{20000}}, {"h", std::int64_t{20000}}}));
    }
    EXPECT_EQ(temp_files(), 0);
    // Within the limit the same kind of file is drawn.
    testing::write_bilevel_png(dir.file("form_scan.png"), 2067, 1358);
    // 2067 x 1358 pixels is the 175 x 115 mm page at 300 dpi, as 175 / 25.4 x 300 is about 2067. A
    // scan of the whole form at that resolution must stay acceptable.
    EXPECT_EQ(compose_and_read(full_record(), true).calls.front(), "image");
}

TEST_F(ComposerTest, ResultIsAUniqueTemporaryPdfForTheCaller)
{
    // release() hands the file over to the caller, so it outlives the TempFile. That is why both
    // PDFs are still there to be counted and the test removes them itself.
    std::string a = compose_bill(full_record(), layout_in_use(), false).release();
    std::string b = compose_bill(full_record(), layout_in_use(), false).release();
    EXPECT_NE(a, b);
    EXPECT_EQ(std::filesystem::path(a).extension(), ".pdf");
    // Files go into a subfolder of the temporary folder that carries the effective user id, so
    // different users do not share one.
    EXPECT_EQ(std::filesystem::path(a).parent_path(),
              std::filesystem::path(dir.file("tmp")) / ("velmora-" + std::to_string(geteuid())));
    EXPECT_GT(std::filesystem::file_size(a), 0u);
    EXPECT_EQ(temp_files(), 2);
    std::filesystem::remove(a);
    std::filesystem::remove(b);
}

// A TMPDIR that does not exist is reported as an error; no other folder is tried in its place.
TEST_F(ComposerTest, NoTemporaryFolderIsAFailure)
{
    setenv("TMPDIR", dir.file("no/such/folder").c_str(), 1);
    EXPECT_THROW(compose_bill(full_record(), layout_in_use(), false), Error);
}

TEST_F(ComposerTest, OnceOnlyWarning)
{
    struct Case {
        const char* layout;  // nullptr: no file
        const char* key;     // nullptr: silent
    };
    const Case cases[] = {{nullptr, "layout_status_missing"}, {"{\"fields\": 1}", "layout_status_bad"}, {"{}", nullptr}};
    for (const auto& c : cases) {
        // The warning remembers that it was given, so without a fresh one the second case would be
        // silent because of the first.
        warning = LayoutWarning{};
        shown.clear();
        std::filesystem::remove(dir.file("form_layout.json"));
        if (c.layout)
            dir.write("form_layout.json", c.layout);
        compose_and_read(full_record(), false);
        // The second composition meets the same layout; the single message expected below shows
        // that it stayed quiet.
        compose_and_read(full_record(), false);
        if (c.key) {
            EXPECT_TRUE(warning.given());
            EXPECT_EQ(shown, std::vector<std::string>{t(c.key, {{"path", LAYOUT_PATH}})});
        } else {
            // An empty object also leads to the built-in positions, but it is not a fault, so
            // nothing is said and the warning remains unused.
            EXPECT_FALSE(warning.given());
            EXPECT_TRUE(shown.empty());
        }
    }
    // Once warned (or after a successful choice), a broken layout stays silent.
    warning.silence();
    shown.clear();
    std::filesystem::remove(dir.file("form_layout.json"));
    compose_and_read(full_record(), false);
    // Silencing suppresses only the message. The status still tells callers that the layout is
    // missing.
    EXPECT_EQ(layout_in_use().status, LayoutStatus::missing);
    EXPECT_TRUE(shown.empty());
}

TEST_F(ComposerTest, WarningTextNamesTheLayoutPath)
{
    apply_language("fr");
    compose_and_read(full_record(), false);
    ASSERT_EQ(shown.size(), 1u);
    // The sentence is written out here rather than taken from t(), so a wrong translation or a
    // path left out of it is noticed.
    EXPECT_EQ(shown[0], "Mise en page introuvable : " + dir.file("form_layout.json") + " - positions par defaut");
}

// The face is chosen for each text separately: one name in another script must not change the face
// of its neighbours. Texts are read back in the order of the layout, so indexes 0 and 3 are the
// ones that fit the standard faces.
TEST_F(ComposerTest, OnlyTextOutsideWindows1252LeavesTheStandardFaces)
{
    dir.write("form_layout.json", R"({"fields": {"payee_name": {}, "drawer_name": {"bold": false},
        "location": {}, "bank_name": {}, "purpose": {}}})");
    DraftView r = full_record();
    r.set("payee_name", std::string("Lef\xC3\xA8vre \xE2\x82\xAC"));                  // in windows-1252
    r.set("drawer_name", std::string("\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87"));  // Polish letters
    r.set("location", std::string("\xD8\xB5\xD9\x81\xD8\xA7\xD9\x82\xD8\xB3"));          // Arabic
    r.set("bank_name", std::string("Bank\tof\nSouth"));                                   // one line
    r.set("purpose", std::string("Sfax \xD8\xB5\xD9\x81\xD8\xA7\xD9\x82\xD8\xB3 12"));                // mixed
    PdfContents c = compose_and_read(r, false);
    // Five entries give five texts, so the mixed one is read back as a single text and not split
    // where the script changes.
    ASSERT_EQ(c.texts.size(), 5u);
    EXPECT_EQ(c.texts[0].text, "Lef\xC3\xA8vre \xE2\x82\xAC");
    EXPECT_EQ(c.texts[0].font, "Helvetica-Bold");
    // The tab and the line feed each become a space, since a value takes one line on the bill.
    EXPECT_EQ(c.texts[3].text, "Bank of South");
    EXPECT_EQ(c.texts[3].font, "Helvetica-Bold");
    // The rest reads back as typed, in logical order, from embedded glyphs.
    EXPECT_EQ(c.texts[1].text, "\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87");
    EXPECT_EQ(c.texts[2].text, "\xD8\xB5\xD9\x81\xD8\xA7\xD9\x82\xD8\xB3");
    EXPECT_EQ(c.texts[4].text, "Sfax \xD8\xB5\xD9\x81\xD8\xA7\xD9\x82\xD8\xB3 12");
    for (int i : {1, 2, 4})
        EXPECT_EQ(c.texts[static_cast<std::size_t>(i)].font.find("Helvetica"), std::string::npos);
    // The entry gives only its weight, so both coordinates default to 0, the top left corner of
    // the page.
    EXPECT_NEAR(c.texts[1].x_mm, 0.0, TOL_MM);
    EXPECT_NEAR(c.texts[1].y_mm, 0.0, TOL_MM);
}

// A page whose every text is in windows-1252 is the page the composition
// wrote before glyphs of other scripts could be embedded, byte for byte.
TEST_F(ComposerTest, Windows1252PageIsUnchangedByteForByte)
{
    // The accented letter and the euro sign lie outside ASCII but inside windows-1252, so the
    // reference covers the encoding as well as plain letters. Comparing bytes also means that
    // nothing varying from run to run, such as a creation time, may enter the PDF.
    DraftView r = full_record();
    r.set("payee_name", std::string("Lef\xC3\xA8vre & Fils \xE2\x82\xAC"));
    std::string path = compose_bill(r, layout_in_use(), false).release();
    std::ifstream got(path, std::ios::binary);
    std::ifstream want(VELMORA_TEST_DATA_DIR "/builtin_page_cp1252.pdf", std::ios::binary);
    ASSERT_TRUE(want);
    std::string a{std::istreambuf_iterator<char>(got), {}};
    std::string b{std::istreambuf_iterator<char>(want), {}};
    std::filesystem::remove(path);
    // Compared as a condition so that a failure prints the two sizes and not two binary files.
    EXPECT_TRUE(a == b) << a.size() << " bytes against " << b.size();
}

// One text placed with one layout entry, and the size and wholeness it should end up with.
struct FitCase {
    const char* name;
    std::string text;
    std::string entry;  // the payee_name placement
    std::string drawn;  // empty: the text itself
    double size;        // expected size, points
    bool cut;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitTest : public ComposerTest, public ::testing::WithParamInterface<FitCase> {};

// Helvetica-Bold advances, thousandths of an em: "#1,250,000.000#" is
// 12 x 556 + 3 x 278 = 7506, so 67.554 pt at 9 pt.
constexpr double MILLION_EM = 7.506;

TEST_P(FitTest, WiderTextsShrinkThenAreCut)
{
    const FitCase& c = GetParam();
    dir.write("form_layout.json", R"({"fields": {"payee_name": )" + c.entry + "}}");
    DraftView r = full_record();
    r.set("payee_name", c.text);
    // Passing a list turns a cut text into a reported problem and still yields the PDF, so the
    // shortened text can be inspected.
    std::vector<BillProblem> problems;
    TempFile pdf = compose_bill(r, layout_in_use(), false, &problems);
    PdfContents read = testing::read_pdf(pdf.path());
    ASSERT_EQ(read.texts.size(), 1u);
    const std::string drawn = c.drawn.empty() ? c.text : c.drawn;
    if (c.cut) {
        // The ellipsis takes three bytes in UTF-8, hence the 3 here and below. The check comes
        // first because a shorter text would make the subtraction wrap around.
        ASSERT_GE(read.texts[0].text.size(), 3u);
        EXPECT_EQ(read.texts[0].text.substr(read.texts[0].text.size() - 3), "\u2026");
        // What precedes the ellipsis must be the beginning of the full text: rfind from position 0
        // returns 0 only for a prefix.
        EXPECT_EQ(drawn.rfind(read.texts[0].text.substr(0, read.texts[0].text.size() - 3), 0), 0u);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].message, t("layout_field_cut", {{"field", layout_field_name("payee_name")}}));
        // Without a list the same cut is an error, so a caller who does not ask for problems
        // cannot get a bill with a shortened value.
        EXPECT_THROW(compose_bill(r, layout_in_use(), false), Error);
    } else {
        EXPECT_EQ(read.texts[0].text, drawn);
        EXPECT_TRUE(problems.empty());
    }
    EXPECT_NEAR(read.texts[0].size, c.size, 0.001);
}

// At 9 pt the amount needs 67.554 pt. 30 mm is 85.04 pt, so it fits; 18.4 mm is 52.16 pt and gives
// 52.16 / 7.506 = 6.95 pt. 10 mm would need 3.78 pt, below the floor of 5, so the text stays at 5
// and is cut. The exact floor adds 1e-5 mm because to_string keeps six decimals and rounding down
// would tip it into a cut. A size of 4 given in the layout is kept, neither raised to 5 nor
// reduced, and without max_width_mm nothing shrinks.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitTest,
    ::testing::Values(
        FitCase{"fits", "#1,250,000.000#", R"({"max_width_mm": 30})", "", 9.0, false},
        FitCase{"no_member", "#1,250,000.000#" + std::string(60, 'W'), "{}", "", 9.0, false},
        FitCase{"shrinks_to_the_width", "#1,250,000.000#", R"({"max_width_mm": 18.4})", "",
                18.4 * PT_PER_MM / MILLION_EM, false},
        FitCase{"shrinks_to_the_floor_exactly", "#1,250,000.000#",
                R"({"max_width_mm": )" + std::to_string(5.0 * MILLION_EM / PT_PER_MM + 1e-5) + "}", "", 5.0, false},
        FitCase{"cut_below_the_floor", "#1,250,000.000#", R"({"max_width_mm": 10})", "", 5.0, true},
        FitCase{"cut_at_a_smaller_size_given", std::string(200, 'A'), R"({"size": 4, "max_width_mm": 50})", "", 4.0,
                true}),
    [](const auto& info) { return std::string(info.param.name); });

// Shaped text shrinks to its measured width too: its ink ends at the width.
TEST_F(ComposerTest, ShapedTextShrinksToItsWidth)
{
    dir.write("form_layout.json", R"({"fields": {"payee_name": {"x_mm": 20, "y_mm": 40, "size": 20,
        "max_width_mm": 15}}})");
    DraftView r = full_record();
    r.set("payee_name", std::string("\u0645\u0624\u0633\u0633\u0629 \u0623\u062D\u0645\u062F"));
    TempFile pdf = compose_bill(r, layout_in_use(), false);
    PdfContents read = testing::read_pdf(pdf.path());
    ASSERT_EQ(read.texts.size(), 1u);
    // Strictly between the floor and the size asked for, so the text was shrunk and did not have
    // to be cut.
    EXPECT_GT(read.texts[0].size, 5.0);
    EXPECT_LT(read.texts[0].size, 20.0);
    constexpr double dpi = 300.0;
    RgbImage img = render_pdf_page(pdf.path(), dpi);
    // These start values describe a page without ink. It would give a right edge of 0 mm and fail
    // the last check.
    int left = img.width, right = -1;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.row(y)[3 * x] < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // One pixel is about 0.085 mm, so the 0.3 mm allowed on either side is between three and four
    // pixels.
    const double mm_per_px = 25.4 / dpi;
    EXPECT_GE(left * mm_per_px, 20.0 - 0.3);
    EXPECT_LE((right + 1) * mm_per_px, 35.0 + 0.3);
    // The ink may stop a little short of 35 mm, but not by more than 1.5 mm: a text shrunk far
    // more than its width requires fails here.
    EXPECT_GE((right + 1) * mm_per_px, 35.0 - 1.5);
}

}  // namespace
}  // namespace bank_draft
