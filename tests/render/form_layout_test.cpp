/*
 * Checks how a form layout file is read, from its raw bytes to a status, a reason and a list of
 * placed fields. load_form_layout_at reports problems in its result as ok, missing or bad, while
 * read_form_layout throws an Error for a file it cannot use. One table runs many small documents
 * through the first; the other tests cover odd files, repeated reads, defaults, number texts and
 * the wording of reasons. Each test works in its own TempAppDir, which must exist before
 * LAYOUT_PATH is used.
 */
#include "render/form_layout.h"

#include "errors.h"
#include "settings.h"
#include "support/scoped_language.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <sys/stat.h>

namespace bank_draft {
namespace {

using testing::TempAppDir;

struct StatusCase {
    const char* name;
    std::string content;
    // Kept as text, so that a failed comparison prints a word rather than a number.
    const char* status;
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

const char* status_name(LayoutStatus s)
{
    return s == LayoutStatus::ok ? "ok" : s == LayoutStatus::missing ? "missing" : "bad";
}

// The framework builds a new fixture for each case, so no case sees a file left by another.
class LayoutStatusTest : public ::testing::TestWithParam<StatusCase> {
protected:
    TempAppDir dir;
};

TEST_P(LayoutStatusTest, ReadingSetsTheStatus)
{
    const auto& c = GetParam();
    dir.write("form_layout.json", c.content);
    // Set beforehand so that a refused file that wrote its status into the settings would fail the
    // last check.
    LAYOUT_STATUS = LayoutStatus::ok;
    const LoadedLayout found = load_form_layout_at(dir.file("form_layout.json"));
    EXPECT_STREQ(status_name(found.status), c.status);
    // The layout is there exactly when the status is ok, so a caller may test either one.
    EXPECT_EQ(found.layout.has_value(), std::string(c.status) == "ok");
    EXPECT_EQ(found.reason.empty(), std::string(c.status) == "ok") << "a refused file says why";
    EXPECT_EQ(LAYOUT_STATUS, LayoutStatus::ok) << "reading a layout leaves the settings alone";
}

// Both ends of each range are allowed: size 1 to 600 pt, x and y from -1000 to 1000 mm. A width
// limit must be above 0 and at most 1000 mm. Numbers written as text are read as numbers, so "601"
// is refused for its value and "abc" for not being one. Unknown keys do no harm as long as one
// known key stands beside them, and "amount_2_2" is unknown because only a single "_2" is
// understood.
INSTANTIATE_TEST_SUITE_P(
    Documents, LayoutStatusTest,
    ::testing::Values(StatusCase{"empty_object", "{}", "ok"},
                      // Members but no field the bill prints: some other JSON file, which would
                      // print a blank bill.
                      StatusCase{"empty_fields", R"({"fields": {}})", "bad"},
                      StatusCase{"image_only", R"({"image": "form_scan.png"})", "bad"},
                      StatusCase{"settings_file", R"({"language": "fr", "layout_path": "/x/form_layout.json",
                                  "print_offset_x_mm": 0.0, "print_offset_y_mm": 0.0})", "bad"},
                      StatusCase{"unknown_keys_only", R"({"image": 12, "fields": {"bogus_2_2": {}, "amount_2_2": {}}})",
                                 "bad"},
                      StatusCase{"one_known_among_unknown", R"({"image": 12, "fields": {"bogus": {}, "amount_2": {}}})",
                                 "ok"},
                      StatusCase{"list", "[]", "bad"}, StatusCase{"number", "3", "bad"},
                      StatusCase{"text", R"("layout")", "bad"}, StatusCase{"null", "null", "bad"},
                      StatusCase{"fields_null", R"({"fields": null})", "bad"},
                      StatusCase{"fields_list", R"({"fields": []})", "bad"},
                      StatusCase{"byte_order_mark", "\xEF\xBB\xBF{}", "bad"},
                      StatusCase{"not_json", R"({"fields": )", "bad"}, StatusCase{"empty_file", "", "bad"},
                      StatusCase{"invalid_utf8", "{\"image\": \"\xC3\x28\"}", "bad"},
                      // Entries that cannot be placed make the layout unusable.
                      StatusCase{"entry_not_object", R"({"fields": {"amount": 5}})", "bad"},
                      StatusCase{"x_not_number", R"({"fields": {"amount": {"x_mm": "abc"}}})", "bad"},
                      StatusCase{"y_null", R"({"fields": {"amount": {"y_mm": null}}})", "bad"},
                      StatusCase{"size_zero", R"({"fields": {"amount": {"size": 0}}})", "bad"},
                      StatusCase{"size_huge", R"({"fields": {"amount": {"size": "601"}}})", "bad"},
                      // Numbers the page cannot hold: past them the PDF writer breaks the page.
                      StatusCase{"x_beyond_float", R"({"fields": {"amount": {"x_mm": 1e39}}})", "bad"},
                      StatusCase{"x_text_beyond_float", R"({"fields": {"amount": {"x_mm": "1e39"}}})", "bad"},
                      StatusCase{"x_past_a_metre", R"({"fields": {"amount": {"x_mm": -1000.5}}})", "bad"},
                      StatusCase{"y_past_a_metre", R"({"fields": {"amount": {"y_mm": 1001}}})", "bad"},
                      StatusCase{"size_tiny", R"({"fields": {"amount": {"size": 1e-300}}})", "bad"},
                      StatusCase{"size_below_one", R"({"fields": {"amount": {"size": 0.99}}})", "bad"},
                      StatusCase{"limits_themselves", R"({"fields": {"amount": {"x_mm": -1000, "y_mm": 1000,
                                  "size": 1, "max_width_mm": 1000}, "date": {"size": 600}}})", "ok"},
                      StatusCase{"width_zero", R"({"fields": {"amount": {"max_width_mm": 0}}})", "bad"},
                      StatusCase{"width_negative", R"({"fields": {"amount": {"max_width_mm": -5}}})", "bad"},
                      StatusCase{"width_past_a_metre", R"({"fields": {"amount": {"max_width_mm": 1000.1}}})", "bad"},
                      StatusCase{"width_not_number", R"({"fields": {"amount": {"max_width_mm": "wide"}}})", "bad"},
                      StatusCase{"width_null", R"({"fields": {"amount": {"max_width_mm": null}}})", "bad"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutReadTest, NothingThereIsMissingAndAFolderIsBad)
{
    TempAppDir dir;
    EXPECT_EQ(load_form_layout_at(LAYOUT_PATH).status, LayoutStatus::missing);
    // A folder at the path does exist, so it must not be taken for a missing layout.
    std::filesystem::create_directory(dir.file("form_layout.json"));
    EXPECT_FALSE(load_form_layout_at(LAYOUT_PATH).layout);
    EXPECT_EQ(load_form_layout_at(LAYOUT_PATH).status, LayoutStatus::bad);
}

// Judged "bad" at once: a FIFO would block the open, /dev/zero never ends.
TEST(LayoutReadTest, ALayoutThatIsNotASmallFileIsBad)
{
    namespace fs = std::filesystem;
    TempAppDir dir;
    // Each step puts a different odd thing at LAYOUT_PATH. The last one is well-formed JSON with a
    // known field, so only its length of over 5 MiB can get it refused. The steps return void
    // because ASSERT_EQ needs that; its failure leaves only the step, not the whole test.
    const std::function<void()> odd[] = {
        [&] { ASSERT_EQ(mkfifo(LAYOUT_PATH.c_str(), 0600), 0); },
        [&] { fs::create_symlink("/dev/zero", LAYOUT_PATH); },
        [&] { dir.write("form_layout.json", R"({"fields": {"date": {}}, "pad": ")" + std::string(5 << 20, 'x') + "\"}"); },
    };
    for (const auto& make : odd) {
        // Clears what the previous step left: mkfifo and create_symlink fail on an existing path,
        // and a write would follow the link to /dev/zero. For a link, only the link itself is
        // removed.
        fs::remove_all(LAYOUT_PATH);
        make();
        EXPECT_FALSE(load_form_layout_at(LAYOUT_PATH).layout);
        EXPECT_EQ(load_form_layout_at(LAYOUT_PATH).status, LayoutStatus::bad);
        // The same file that gives a status above must make the throwing reader throw.
        EXPECT_THROW(read_form_layout(LAYOUT_PATH), Error);
    }
}

TEST(LayoutReadTest, EveryReadJudgesTheFileAsItIsNow)
{
    // The one path goes through ok, bad, missing and ok again, so a result remembered from an
    // earlier read would show at the next step.
    TempAppDir dir;
    dir.write("form_layout.json", R"({"fields": {"amount": {}}})");
    EXPECT_EQ(load_form_layout_at(LAYOUT_PATH).status, LayoutStatus::ok);
    dir.write("form_layout.json", "[1]");
    EXPECT_EQ(load_form_layout_at(LAYOUT_PATH).status, LayoutStatus::bad);
    std::filesystem::remove(dir.file("form_layout.json"));
    EXPECT_EQ(load_form_layout_at(LAYOUT_PATH).status, LayoutStatus::missing);
    dir.write("form_layout.json", R"({"fields": {"date": {}, "serial": {}}})");
    auto layout = load_form_layout_at(LAYOUT_PATH).layout;
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->fields.size(), 2u);
}

TEST(LayoutReadTest, EntriesKeepFileOrderDefaultsAndNumericTexts)
{
    // The keys are deliberately out of alphabetical order, so a reader that sorted them would
    // fail. Numbers may be text with spaces around them, a plus sign or an exponent: " 7 " is 7,
    // "+8" is 8 and "1e1" is 10.
    TempAppDir dir;
    dir.write("l.json", R"({"image": "scan.jpg", "fields": {
        "zeta": {},
        "amount": {"x_mm": "12.5", "y_mm": " 7 ", "size": 10.5, "bold": false},
        "alpha": {"x_mm": -3, "y_mm": "1e1", "size": "+8", "max_width_mm": "20.5"}}})");
    FormLayout l = read_form_layout(dir.file("l.json"));
    EXPECT_TRUE(l.has_members);
    EXPECT_EQ(l.image, "scan.jpg");
    ASSERT_EQ(l.fields.size(), 3u);
    EXPECT_EQ(l.fields[0].key, "zeta");
    // An entry with no members gets x and y 0, size 9, bold on and, as checked further down, no
    // width limit.
    EXPECT_EQ(l.fields[0].x_mm, 0.0);
    EXPECT_EQ(l.fields[0].y_mm, 0.0);
    EXPECT_EQ(l.fields[0].size, 9.0);
    EXPECT_TRUE(l.fields[0].bold);
    EXPECT_EQ(l.fields[1].key, "amount");
    EXPECT_EQ(l.fields[1].x_mm, 12.5);
    EXPECT_EQ(l.fields[1].y_mm, 7.0);
    EXPECT_EQ(l.fields[1].size, 10.5);
    EXPECT_FALSE(l.fields[1].bold);
    EXPECT_EQ(l.fields[2].key, "alpha");
    EXPECT_EQ(l.fields[2].x_mm, -3.0);
    EXPECT_EQ(l.fields[2].y_mm, 10.0);
    EXPECT_EQ(l.fields[2].size, 8.0);
    EXPECT_EQ(l.fields[0].max_width_mm, std::nullopt);
    EXPECT_EQ(l.fields[2].max_width_mm, 20.5);
}

TEST(LayoutReadTest, BoldIsATruthValue)
{
    TempAppDir dir;
    // False, null, zero and an empty text, list or object turn bold off. Any other value turns it
    // on, so the text "false" means bold, and so does a list that holds only a zero.
    const std::pair<const char*, bool> cases[] = {
        {"false", false}, {"null", false}, {"0", false},     {"0.0", false},     {"\"\"", false},
        {"[]", false},    {"{}", false},   {"true", true},   {"1", true},        {"-2.5", true},
        {"\"no\"", true}, {"\"false\"", true}, {"[0]", true}, {"{\"a\": 0}", true},
    };
    for (const auto& [json, expected] : cases) {
        // The value is spliced in raw, so "0" in the table is the number 0, and a text needs its
        // own quotes.
        dir.write("l.json", std::string(R"({"fields": {"amount": {"bold": )") + json + "}}}");
        EXPECT_EQ(read_form_layout(dir.file("l.json")).fields.at(0).bold, expected) << json;
    }
}

TEST(LayoutReadTest, AnEmptyObjectHasNoMembers)
{
    TempAppDir dir;
    dir.write("l.json", "{}");
    // An empty object is accepted as a layout, and this flag is what tells it from one with
    // content.
    EXPECT_FALSE(read_form_layout(dir.file("l.json")).has_members);
    dir.write("l.json", R"({"image": "x.png", "fields": {"date": {}}})");
    EXPECT_TRUE(read_form_layout(dir.file("l.json")).has_members);
}

TEST(LayoutReadTest, ErrorsSayWhatIsWrong)
{
    TempAppDir dir;
    dir.write("l.json", R"({"fields": {"due_date": {"x_mm": "left"}}})");
    try {
        read_form_layout(dir.file("l.json"));
        // Reached only when nothing was thrown; it ends the test there.
        FAIL() << "accepted";
    } catch (const Error& e) {
        // The message must name the entry, so that the user can find it among many.
        EXPECT_NE(std::string(e.what()).find("due_date"), std::string::npos) << e.what();
    }
    EXPECT_THROW(read_form_layout(dir.file("absent.json")), Error);
}

// The reasons a layout is refused reach the user in the interface's language,
// inside the status text and the print refusal.
TEST(LayoutReadTest, ReasonsAreInTheUsersLanguage)
{
    // Set before any file is loaded, because the reason is already a finished text when the load
    // returns.
    ScopedLanguage fr("fr");
    struct Case {
        const char* text;
        std::string reason;
    };
    // One case each for a wrong top-level value, a number out of range and a value that is not a
    // number. The texts are compared whole, so any change of wording must be made here too.
    const Case cases[] = {
        {"[]", "Le fichier de mise en page ne contient pas d'objet JSON."},
        {R"({"fields": {"amount": {"size": 0}}})",
         "L'entree \"amount\" de la mise en page a un size hors de 1 a 600 pt."},
        {R"({"fields": {"amount": {"x_mm": "abc"}}})",
         "L'entree \"amount\" de la mise en page a un x_mm qui n'est pas un nombre."},
    };
    TempAppDir dir;
    for (const Case& c : cases) {
        dir.write("form_layout.json", c.text);
        EXPECT_EQ(load_form_layout_at(dir.file("form_layout.json")).reason, c.reason) << c.text;
    }
}

}  // namespace
}  // namespace bank_draft
