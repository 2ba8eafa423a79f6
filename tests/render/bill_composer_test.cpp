#include "composer_fixture.h"

#include "errors.h"
#include "render/test_images.h"
#include "store/number_words.h"
#include "store/text_format.h"
#include "translations.h"

#include <algorithm>

namespace bank_draft {
namespace {

using testing::ComposerTest;
using testing::DrawnText;
using testing::ImageKind;
using testing::PdfContents;

constexpr double TOL_MM = 0.01;

struct Expected {
    std::string text;
    double x_mm;
    double y_mm_from_bottom;
    const char* font;
    double size;
};

void expect_runs(const PdfContents& c, const std::vector<Expected>& want)
{
    ASSERT_EQ(c.texts.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const DrawnText& got = c.texts[i];
        SCOPED_TRACE("run " + std::to_string(i + 1) + " " + want[i].text);
        EXPECT_EQ(got.text, want[i].text);
        EXPECT_NEAR(got.x_mm, want[i].x_mm, TOL_MM);
        EXPECT_NEAR(got.y_mm, 115.0 - want[i].y_mm_from_bottom, TOL_MM);
        EXPECT_EQ(got.font, want[i].font);
        EXPECT_NEAR(got.size, want[i].size, 1e-3);
    }
}

TEST_F(ComposerTest, PageIsOneBlue175By115Page)
{
    PdfContents c = compose_and_read(full_record(), false);
    EXPECT_EQ(c.pages, 1);
    EXPECT_NEAR(c.width_pt, 496.063, 0.001);
    EXPECT_NEAR(c.height_pt, 325.984, 0.001);
    ASSERT_FALSE(c.texts.empty());
    for (const auto& t : c.texts)
        EXPECT_EQ(t.color, (std::vector<float>{0.f, 0.f, 1.f})) << t.text;
}

TEST_F(ComposerTest, BuiltinTablePlacesEighteenValues)
{
    const std::string acc = format_account("12345678901234567890");
    const std::string amount = "#1,234.500#";
    const std::string words = number_to_words(1234.5, "en");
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

TEST_F(ComposerTest, ZeroAmountKeepsTheCurrencyTwice)
{
    for (const char* lang : {"en", "fr"}) {
        LANG = lang;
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
    LANG = "fr";
    PdfContents c = compose_and_read(full_record(), false);
    EXPECT_EQ(std::count_if(c.texts.begin(), c.texts.end(), [](const auto& t) { return t.text == "#1234,500#"; }), 2);
}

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
    EXPECT_EQ(LAYOUT_STATUS, "ok");
    EXPECT_TRUE(shown.empty());
}

TEST_F(ComposerTest, LayoutWithEmptyFieldsPlacesNoText)
{
    testing::write_image(dir.file("blank.png"), ImageKind::png, 4, 3, 200, 200, 200);
    dir.write("form_layout.json", R"({"image": "blank.png", "fields": {}})");
    PdfContents c = compose_and_read(full_record(), true);
    EXPECT_EQ(c.calls, std::vector<std::string>{"image"});
}

TEST_F(ComposerTest, DialogRecordWithoutSerialOrCurrency)
{
    dir.write("form_layout.json", R"({"fields": {"serial": {}, "currency": {}, "amount_words": {}, "date": {}}})");
    DraftView r = full_record();
    r.set("serial", std::monostate{});
    r.set("currency", std::monostate{});
    r.set("amount", 0.0);
    PdfContents c = compose_and_read(r, false);
    ASSERT_EQ(c.texts.size(), 1u);
    EXPECT_EQ(c.texts[0].text, "15/01/2024");
}

struct BackgroundCase {
    const char* name;
    std::string layout;  // empty: no layout file
    bool show_bg;
    std::vector<std::string> images_present;
    bool expect_image;
};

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
    if (c.expect_image) {
        EXPECT_EQ(pdf.calls.front(), "image");
    }
    EXPECT_FALSE(pdf.texts.empty());
}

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

TEST_F(ComposerTest, ImageIsResolvedAgainstTheLayoutFolderOrTakenAsAbsolute)
{
    std::filesystem::create_directory(dir.file("forms"));
    testing::write_image(dir.file("forms/scan.png"), ImageKind::png, 8, 5, 1, 2, 3);
    dir.write("forms/l.json", R"({"image": "scan.png", "fields": {"date": {}}})");
    LAYOUT_PATH = dir.file("forms/l.json");
    LAYOUT_DIR = dir.file("forms");
    EXPECT_EQ(compose_and_read(full_record(), true).images, 1);

    dir.write("forms/l.json", R"({"image": ")" + dir.file("forms/scan.png") + R"(", "fields": {"date": {}}})");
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
        EXPECT_EQ(c.calls, (std::vector<std::string>{"image", "text"})) << name;
    }
}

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
            compose_bill(full_record(), true);
            ADD_FAILURE() << "accepted " << content.size() << " bytes";
        } catch (const CompositionError& e) {
            EXPECT_NE(std::string(e.what()).find(dir.file("form_scan.png")), std::string::npos) << e.what();
            EXPECT_EQ(e.layout_status, "missing") << "the layout was read before the failure";
        }
        EXPECT_EQ(temp_files(), 0);
    }
    // Without a background the same page composes.
    {
        ComposedBill bill = compose_bill(full_record(), false);
        EXPECT_EQ(temp_files(), 1);
    }
    EXPECT_EQ(temp_files(), 0);
}

TEST_F(ComposerTest, ResultIsAUniqueTemporaryPdfForTheCaller)
{
    std::string a = compose_bill(full_record(), false).pdf.release();
    std::string b = compose_bill(full_record(), false).pdf.release();
    EXPECT_NE(a, b);
    EXPECT_EQ(std::filesystem::path(a).extension(), ".pdf");
    EXPECT_EQ(std::filesystem::path(a).parent_path(), std::filesystem::path(dir.file("tmp")));
    EXPECT_GT(std::filesystem::file_size(a), 0u);
    EXPECT_EQ(temp_files(), 2);
    std::filesystem::remove(a);
    std::filesystem::remove(b);
}

TEST_F(ComposerTest, NoTemporaryFolderIsAFailure)
{
    setenv("TMPDIR", dir.file("no/such/folder").c_str(), 1);
    EXPECT_THROW(compose_bill(full_record(), false), Error);
}

TEST_F(ComposerTest, OnceOnlyWarning)
{
    struct Case {
        const char* layout;  // nullptr: no file
        const char* key;     // nullptr: silent
    };
    const Case cases[] = {{nullptr, "layout_status_missing"}, {"{\"fields\": 1}", "layout_status_bad"}, {"{}", nullptr}};
    for (const auto& c : cases) {
        warning = LayoutWarning{};
        shown.clear();
        std::filesystem::remove(dir.file("form_layout.json"));
        if (c.layout)
            dir.write("form_layout.json", c.layout);
        compose_and_read(full_record(), false);
        compose_and_read(full_record(), false);
        if (c.key) {
            EXPECT_TRUE(warning.given());
            EXPECT_EQ(shown, std::vector<std::string>{t(c.key, {{"path", LAYOUT_PATH}})});
        } else {
            EXPECT_FALSE(warning.given());
            EXPECT_TRUE(shown.empty());
        }
    }
    // Once warned (or after a successful choice), a broken layout stays silent.
    warning.silence();
    shown.clear();
    std::filesystem::remove(dir.file("form_layout.json"));
    compose_and_read(full_record(), false);
    EXPECT_EQ(LAYOUT_STATUS, "missing");
    EXPECT_TRUE(shown.empty());
}

TEST_F(ComposerTest, WarningTextNamesTheLayoutPath)
{
    LANG = "fr";
    compose_and_read(full_record(), false);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Mise en page introuvable : " + dir.file("form_layout.json") + " - positions par defaut");
}

TEST_F(ComposerTest, TextOutsideWindows1252IsDrawnWithAnEmbeddedFace)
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
    ASSERT_EQ(c.texts.size(), 5u);
    EXPECT_EQ(c.texts[0].text, "Lef\xC3\xA8vre \xE2\x82\xAC");
    EXPECT_EQ(c.texts[0].font, "Helvetica-Bold");
    EXPECT_EQ(c.texts[1].text, "\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87");
    EXPECT_NE(c.texts[1].font.find("DejaVuSans"), std::string::npos) << c.texts[1].font;
    EXPECT_EQ(c.texts[1].font.find("Bold"), std::string::npos) << c.texts[1].font;
    // Arabic comes out joined and in visual order: the last letter drawn first.
    EXPECT_EQ(c.texts[2].text, "\uFEB2\uFED7\uFE8E\uFED4\uFEBB");
    EXPECT_NE(c.texts[2].font.find("DejaVuSans-Bold"), std::string::npos) << c.texts[2].font;
    EXPECT_EQ(c.texts[3].text, "Bank of South");
    // A number after Arabic letters belongs to their run, as the bidi rules say.
    EXPECT_EQ(c.texts[4].text, "Sfax 12 \uFEB2\uFED7\uFE8E\uFED4\uFEBB");
}

}  // namespace
}  // namespace bank_draft
