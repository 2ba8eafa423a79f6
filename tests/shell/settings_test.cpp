#include "app_paths.h"
#include "errors.h"
#include "settings.h"
#include "translations.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <sys/stat.h>

#include <unistd.h>

namespace bank_draft {
namespace {

using testing::TempAppDir;

class SettingsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A write step stays installed until it is replaced, and one of them refers to a local
        // variable of its test, so it has to go before another test saves.
        set_config_write_step(nullptr);
        PRINTER_CALIBRATIONS.clear();
    }

    // Values no settings file holds, to see exactly which steps applied.
    void mark_globals()
    {
        // An offset absent from the file keeps the value it had, so 9.0 after a load means that
        // none was taken. LANG is not marked and keeps the fr it has after a reset.
        PRINT_OFFSET_X_MM = 9.0;
        PRINT_OFFSET_Y_MM = 9.0;
        LAYOUT_PATH = "unchanged";
        LAYOUT_STATUS = LayoutStatus::bad;  // load_config never finds "bad"
        WIN_GEOM = "unchanged";
    }

    TempAppDir dir;
};

TEST_F(SettingsTest, WithoutAFileNothingChanges)
{
    // The layout status is ok here only because the layout step never ran; the next test shows
    // that a settings file, even an empty object, makes the same absent layout count as missing.
    load_config();
    EXPECT_EQ(LANG, "fr");
    EXPECT_EQ(LAYOUT_STATUS, LayoutStatus::ok);  // even though form_layout.json is absent
    EXPECT_EQ(LAYOUT_PATH, dir.file("form_layout.json"));
    EXPECT_FALSE(WIN_GEOM);
}

TEST_F(SettingsTest, AnEmptyObjectMeansEnglishAndTheDefaultLayout)
{
    dir.write("bank_draft_config.json", "{}");
    WIN_GEOM = "1x1+0+0";
    load_config();
    // A readable file without lang gives en, whereas no file at all leaves fr.
    EXPECT_EQ(LANG, "en");
    EXPECT_EQ(PRINT_OFFSET_X_MM, 0.0);
    EXPECT_EQ(LAYOUT_PATH, dir.file("form_layout.json"));
    EXPECT_EQ(LAYOUT_DIR, dir.path());
    EXPECT_EQ(LAYOUT_STATUS, LayoutStatus::missing);
    EXPECT_FALSE(WIN_GEOM);

    dir.write("form_layout.json", "{}");
    load_config();
    EXPECT_EQ(LAYOUT_STATUS, LayoutStatus::ok);
}

struct FileCase {
    const char* name;
    std::string content;
    const char* lang;
    // 9 stands for an offset that was not taken, the mark set by mark_globals.
    double x, y;
    bool layout_read;  // the layout step ran (the default layout is then taken)
    const char* geom;  // nullptr: no value
};

// Each step applies in order; the first failure stops the reading there.
TEST_F(SettingsTest, StepsApplyInOrderUntilTheFirstFailure)
{
    // A bad offset stops the reading, a bad language or geometry does not. In the case "y not a
    // number", x becomes 4, the text 1,5 is refused, y keeps 9, and the layout and geometry steps
    // are never reached. Content that is not a well-formed JSON object changes nothing, not even
    // the language, and a leading byte-order mark is enough for that.
    const FileCase cases[] = {
        {"full", R"({"lang": "en", "offset_x_mm": 1.5, "offset_y_mm": -2, "main_geom": "800x600+1+2"})", "en", 1.5, -2,
         true, "800x600+1+2"},
        {"unknown language", R"({"lang": "de"})", "fr", 9, 9, true, nullptr},
        {"language not a text", R"({"lang": 5})", "fr", 9, 9, true, nullptr},
        {"offsets as texts", R"({"offset_x_mm": " 1.25 ", "offset_y_mm": "-3e1"})", "en", 1.25, -30, true, nullptr},
        {"x not a number", R"({"lang": "en", "offset_x_mm": "abc", "offset_y_mm": 2, "main_geom": "g"})", "en", 9, 9,
         false, "unchanged"},
        {"y not a number", R"({"offset_x_mm": 4, "offset_y_mm": "1,5", "main_geom": "g"})", "en", 4, 9, false,
         "unchanged"},
        {"null offset", R"({"offset_x_mm": null})", "en", 9, 9, false, "unchanged"},
        {"boolean offset", R"({"offset_y_mm": true})", "en", 9, 9, false, "unchanged"},
        {"infinite offset", R"({"offset_x_mm": "inf"})", "en", 9, 9, false, "unchanged"},
        {"null geometry", R"({"lang": "fr", "main_geom": null})", "fr", 9, 9, true, nullptr},
        {"geometry not a text", R"({"main_geom": 12})", "en", 9, 9, true, nullptr},
        {"byte-order mark", "\xEF\xBB\xBF{\"lang\": \"en\", \"offset_x_mm\": 1}", "fr", 9, 9, false, "unchanged"},
        {"not JSON", R"({"lang": "en", )", "fr", 9, 9, false, "unchanged"},
        {"trailing text", R"({"lang": "en"} x)", "fr", 9, 9, false, "unchanged"},
        {"not an object", R"(["en"])", "fr", 9, 9, false, "unchanged"},
        {"empty file", "", "fr", 9, 9, false, "unchanged"},
        {"malformed UTF-8", "{\"lang\": \"en\xFF\"}", "fr", 9, 9, false, "unchanged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The globals still hold the previous case's results, so they are reset first and marked
        // second; the other way round the reset could undo the marks.
        reset_settings();
        mark_globals();
        dir.write("bank_draft_config.json", c.content);
        load_config();
        EXPECT_EQ(LANG, c.lang);
        EXPECT_EQ(PRINT_OFFSET_X_MM, c.x);
        EXPECT_EQ(PRINT_OFFSET_Y_MM, c.y);
        // A layout step that ran without a layout_path in the file leaves the default path, so the
        // path tells whether the step was reached.
        EXPECT_EQ(LAYOUT_PATH, c.layout_read ? dir.file("form_layout.json") : "unchanged");
        EXPECT_EQ(WIN_GEOM.value_or("<none>"), c.geom ? c.geom : "<none>");
    }
}

TEST_F(SettingsTest, LayoutPathIsTakenOnlyWhenItNamesAnExistingFile)
{
    std::filesystem::create_directories(dir.file("layouts"));
    dir.write("layouts/mine.json", "{}");
    const std::string mine = dir.file("layouts/mine.json");
    auto config_with = [&](const std::string& path) {
        // The path goes into the JSON unescaped, so it must hold no quote or backslash.
        dir.write("bank_draft_config.json", R"({"layout_path": ")" + path + R"("})");
    };

    config_with(mine);
    load_config();
    EXPECT_EQ(LAYOUT_PATH, mine);
    EXPECT_EQ(LAYOUT_DIR, dir.file("layouts"));
    EXPECT_EQ(LAYOUT_STATUS, LayoutStatus::ok);

    // A file that is gone, a folder and an empty text all fall back to the default path. The
    // default layout was not created in this test, hence missing and not ok.
    for (const std::string& bad : {dir.file("layouts/gone.json"), dir.file("layouts"), std::string()}) {
        config_with(bad);
        load_config();
        EXPECT_EQ(LAYOUT_PATH, dir.file("form_layout.json")) << bad;
        EXPECT_EQ(LAYOUT_DIR, dir.path()) << bad;
        EXPECT_EQ(LAYOUT_STATUS, LayoutStatus::missing) << bad;
    }
    // The next write replaces the stale path by the default one.
    save_config(LANG);
    EXPECT_NE(dir.read("bank_draft_config.json").find(R"("layout_path": ")" + dir.file("form_layout.json") + "\""),
              std::string::npos);
}

// Read as an unreadable file: nothing applied, and no wait or runaway read.
TEST_F(SettingsTest, ASettingsPathThatIsNotASmallFileIsIgnored)
{
    namespace fs = std::filesystem;
    const std::string valid = R"({"lang": "en", "main_geom": "800x600+0+0"})";
    // A FIFO without a writer blocks a plain open for reading, /dev/zero never ends, and a folder
    // cannot be read as a file. The last content is well-formed JSON, so its 5 MiB of padding are
    // the only reason to ignore it.
    const std::function<void()> odd[] = {
        [&] { ASSERT_EQ(mkfifo(CONFIG_PATH.c_str(), 0600), 0); },
        [&] { fs::create_symlink("/dev/zero", CONFIG_PATH); },
        [&] { fs::create_directory(CONFIG_PATH); },
        [&] { dir.write("bank_draft_config.json", R"({"lang": "en", "pad": ")" + std::string(5 << 20, 'x') + "\"}"); },
    };
    for (const auto& make : odd) {
        // remove_all deletes the link itself and not its target, copes with a folder, and accepts
        // that nothing is there in the first round.
        fs::remove_all(CONFIG_PATH);
        make();
        mark_globals();
        load_config();
        EXPECT_EQ(LANG, "fr");
        EXPECT_EQ(WIN_GEOM, "unchanged");
        EXPECT_EQ(LAYOUT_STATUS, LayoutStatus::bad);
    }
    // The next save replaces it with a well-formed file.
    fs::remove_all(CONFIG_PATH);
    dir.write("bank_draft_config.json", valid);
    load_config();
    EXPECT_EQ(LANG, "en");
}

TEST_F(SettingsTest, SaveWritesOneLineInTheFixedForm)
{
    PRINT_OFFSET_X_MM = 0.0;
    PRINT_OFFSET_Y_MM = -1.5;
    // The literal is split before the a because a hex escape takes in the hex digits that follow,
    // and a is one. The path mixes a backslash, quotes, a tab, a two-byte character, and one above
    // U+FFFF, which an ASCII-only JSON text writes as a surrogate pair.
    LAYOUT_PATH = "C:\\Users\\L\xC3\xA9" "a \"x\"\t\xF0\x9F\x98\x80.json";
    WIN_GEOM.reset();
    save_config("en");
    // An unset geometry is written as null, while an unset preview height leaves no member at all.
    EXPECT_EQ(dir.read("bank_draft_config.json"),
              R"({"lang": "en", "offset_x_mm": 0.0, "offset_y_mm": -1.5, )"
              R"("layout_path": "C:\\Users\\L\u00e9a \"x\"\t\ud83d\ude00.json", "main_geom": null})");

    const std::pair<double, const char*> numbers[] = {{3.0, "3.0"}, {0.1, "0.1"}, {1e16, "1e+16"}, {2e-5, "2e-05"}};
    for (const auto& [value, text] : numbers) {
        PRINT_OFFSET_X_MM = value;
        EXPECT_NE(config_json("fr").find(std::string("\"offset_x_mm\": ") + text + ","), std::string::npos) << text;
    }
    WIN_GEOM = "1200x700+360+190";
    EXPECT_NE(config_json("fr").find(R"("main_geom": "1200x700+360+190"})"), std::string::npos);
}

// The divider's place is an addition: a value that is not a plausible
// height is not taken, and nothing else suffers for it.
TEST_F(SettingsTest, APreviewHeightIsTakenOnlyWhenItIsAPlausibleHeight)
{
    // 0 is a height, so it has to stay apart from no value. 99999999999 does not fit in an int and
    // is refused, not cut down to one that fits.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"0", 0}, {"250", 250}, {"-1", std::nullopt}, {"2.5", std::nullopt}, {"\"250\"", std::nullopt},
        {"1e12", std::nullopt}, {"99999999999", std::nullopt}, {"null", std::nullopt},
    };
    for (const auto& [text, height] : cases) {
        reset_settings();
        dir.write("bank_draft_config.json", std::string(R"({"lang": "en", "main_geom": "g", "preview_height": )") +
                                                text + "}");
        load_config();
        EXPECT_EQ(PREVIEW_HEIGHT, height) << text;
        EXPECT_EQ(WIN_GEOM.value_or(""), "g") << text;
    }
}

TEST_F(SettingsTest, WhatIsSavedLoadsBackUnchanged)
{
    std::filesystem::create_directories(dir.file("d\xC3\xA9j\xC3\xA0"));
    const std::string layout = dir.file("d\xC3\xA9j\xC3\xA0/\xF0\x9F\x93\x84 form.json");
    // The file has to exist, or load_config would put the default path in place of this one; its
    // name shows that non-ASCII text survives the escaping.
    dir.write("d\xC3\xA9j\xC3\xA0/\xF0\x9F\x93\x84 form.json", "{}");
    LAYOUT_PATH = layout;
    // This sum is 0.30000000000000004, not 0.3, so rounding on the way to the file would show.
    PRINT_OFFSET_X_MM = 0.1 + 0.2;
    PRINT_OFFSET_Y_MM = -7.25;
    WIN_GEOM = "1200x700+-5+190";
    PREVIEW_HEIGHT = 312;
    save_config("en");
    EXPECT_NE(dir.read("bank_draft_config.json").find(R"("main_geom": "1200x700+-5+190", "preview_height": 312})"),
              std::string::npos);

    // Without the reset the globals would still hold the saved values, and a load that did nothing
    // would pass.
    reset_settings();
    load_config();
    EXPECT_EQ(PREVIEW_HEIGHT, 312);
    EXPECT_EQ(LANG, "en");
    EXPECT_EQ(PRINT_OFFSET_X_MM, 0.1 + 0.2);
    EXPECT_EQ(PRINT_OFFSET_Y_MM, -7.25);
    EXPECT_EQ(LAYOUT_PATH, layout);
    EXPECT_EQ(LAYOUT_DIR, dir.file("d\xC3\xA9j\xC3\xA0"));
    EXPECT_EQ(WIN_GEOM.value_or(""), "1200x700+-5+190");
}

TEST_F(SettingsTest, CalibrationsFollowTheOtherMembersAndLoadBack)
{
    PRINT_OFFSET_X_MM = 0.0;
    PRINT_OFFSET_Y_MM = 0.0;
    LAYOUT_PATH = "f.json";
    WIN_GEOM.reset();
    PREVIEW_HEIGHT.reset();
    // The map sorts by name, so Ink comes first in the file although it is listed second here.
    PRINTER_CALIBRATIONS = {{"Laser \"2\" \xC3\xA9t\xC3\xA9", {-1.25, 0.1 + 0.2, 1.0125, 0.99}},
                            {"Ink", {0.0, 0.0, 1.0, 1.0}}};
    save_config("en");
    EXPECT_EQ(dir.read("bank_draft_config.json"),
              R"({"lang": "en", "offset_x_mm": 0.0, "offset_y_mm": 0.0, "layout_path": "f.json", "main_geom": null, )"
              R"("printer_calibrations": {"Ink": {"offset_x_mm": 0.0, "offset_y_mm": 0.0, "scale_x": 1.0, "scale_y": 1.0}, )"
              R"("Laser \"2\" \u00e9t\u00e9": {"offset_x_mm": -1.25, "offset_y_mm": 0.30000000000000004, )"
              R"("scale_x": 1.0125, "scale_y": 0.99}}})");
    const auto saved = PRINTER_CALIBRATIONS;
    reset_settings();
    EXPECT_TRUE(PRINTER_CALIBRATIONS.empty());
    load_config();
    EXPECT_EQ(PRINTER_CALIBRATIONS, saved);
}

TEST_F(SettingsTest, ACalibrationThatCannotBeUsedIsSkippedAlone)
{
    // Good is taken; the others each break a rule: an offset given as text, which the top-level
    // offsets allow but a calibration does not, a missing scale_y, a scale or offset beyond the
    // limits, a negative scale, an empty printer name, and a list in place of an object.
    dir.write("bank_draft_config.json",
              R"({"lang": "en", "printer_calibrations": {)"
              R"("Good": {"offset_x_mm": 2, "offset_y_mm": -3, "scale_x": 1.05, "scale_y": 0.95}, )"
              R"("Text": {"offset_x_mm": "2", "offset_y_mm": 0, "scale_x": 1, "scale_y": 1}, )"
              R"("Partial": {"offset_x_mm": 0, "offset_y_mm": 0, "scale_x": 1}, )"
              R"("Huge": {"offset_x_mm": 0, "offset_y_mm": 0, "scale_x": 3, "scale_y": 1}, )"
              R"("Far": {"offset_x_mm": 31, "offset_y_mm": 0, "scale_x": 1, "scale_y": 1}, )"
              R"("Mirrored": {"offset_x_mm": 0, "offset_y_mm": 0, "scale_x": -1, "scale_y": 1}, )"
              R"("": {"offset_x_mm": 0, "offset_y_mm": 0, "scale_x": 1, "scale_y": 1}, )"
              R"("List": [1, 2]}})");
    load_config();
    const std::map<std::string, PrinterCalibration> expected = {{"Good", {2, -3, 1.05, 0.95}}};
    EXPECT_EQ(PRINTER_CALIBRATIONS, expected);
    EXPECT_EQ(LANG, "en");

    // A member that is not an object leaves nothing calibrated.
    dir.write("bank_draft_config.json", R"({"lang": "en", "printer_calibrations": [1]})");
    // Good is still in memory from the load above, so the empty map shows that a load replaces the
    // calibrations and does not add to them.
    load_config();
    EXPECT_TRUE(PRINTER_CALIBRATIONS.empty());
}

TEST_F(SettingsTest, AnInterruptedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    save_config("en");
    const std::string before = dir.read("bank_draft_config.json");
    // The write stops half-way, as a full disk or a crash would leave it.
    set_config_write_step([](std::ostream& out, std::string_view data) {
        // The flush pushes the half-written text out of the stream before the exception, so there
        // is something to clean up.
        out << data.substr(0, data.size() / 2) << std::flush;
        throw std::runtime_error("No space left on device");
    });
    PRINT_OFFSET_X_MM = 5.0;
    EXPECT_THROW(save_config("fr"), Error);
    EXPECT_EQ(dir.read("bank_draft_config.json"), before);
    EXPECT_EQ(PRINT_OFFSET_X_MM, 5.0);
    // The folder must hold just the settings file, so a leftover temporary file under any name
    // fails the test.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"bank_draft_config.json"});

    set_config_write_step(nullptr);
    save_config("fr");
    load_config();
    EXPECT_EQ(LANG, "fr");
    EXPECT_EQ(PRINT_OFFSET_X_MM, 5.0);
}

const char* const GOOD_CALIBRATION = R"({"offset_x_mm": 2, "offset_y_mm": -3, "scale_x": 1.05, "scale_y": 0.95})";

struct HostileCase {
    const char* name;
    std::string content;
    const char* lang;                      // LANG after reading (from "fr")
    double x;                              // PRINT_OFFSET_X_MM after reading (from 9)
    std::vector<std::string> calibrated;   // printers whose calibration is used
    // Searched for as literal text, so 1e999 has to come back as it was written and not as a
    // converted number.
    std::vector<std::string> kept;         // texts the next save writes back as they were
};

// One bad member costs that member alone: the rest is used, and the next
// save writes back everything the file held that nobody changed.
TEST_F(SettingsTest, ABadMemberIsDroppedAloneAndKeptInTheFile)
{
    const std::string good = std::string(R"("Good": )") + GOOD_CALIBRATION;
    // 1e999 is valid JSON grammar although no finite double can hold it, so it spoils only the
    // member it belongs to. Calibrations are read even when a bad top-level offset has stopped the
    // original members. The limits themselves are taken: 30, -30, 1.1 and 0.9 pass, while 1.1001
    // is refused and its text kept. In the last case 1e999 is inside a string with an escaped
    // quote, so handling of huge numbers must not touch it.
    const HostileCase cases[] = {
        {"a huge number in one calibration",
         R"({"lang": "en", "printer_calibrations": {)" + good +
             R"(, "Huge": {"offset_x_mm": 1e999, "offset_y_mm": 0, "scale_x": 1, "scale_y": 1}}})",
         "en", 9, {"Good"}, {R"("Huge": {"offset_x_mm": 1e999, "offset_y_mm": 0, "scale_x": 1, "scale_y": 1})"}},
        {"huge numbers anywhere else",
         R"({"lang": "en", "later": [-2E+400, 1e999, {"n": 100000000000000000000000000000000000000000000)"
         R"(00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000)"
         R"(00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000)"
         R"(00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000)"
         R"(000000}], "printer_calibrations": {)" + good + "}}",
         "en", 9, {"Good"}, {R"("later": [-2E+400, 1e999, {"n": 1000000)"}},
        {"a huge offset stops the original members, not the calibrations",
         R"({"lang": "en", "offset_x_mm": 1e999, "printer_calibrations": {)" + good + "}}", "en", 9, {"Good"}, {}},
        {"an offset beyond 100 mm is not taken",
         R"({"offset_x_mm": 100.5, "offset_y_mm": 1, "printer_calibrations": {)" + good + "}}", "en", 9, {"Good"},
         {}},
        {"an offset of exactly 100 mm is", R"({"offset_x_mm": -100})", "en", -100, {}, {}},
        {"calibrations at the limits, and just beyond",
         R"({"printer_calibrations": {)"
         R"("Edge": {"offset_x_mm": 30, "offset_y_mm": -30, "scale_x": 1.1, "scale_y": 0.9}, )"
         R"("Beyond": {"offset_x_mm": 0, "offset_y_mm": 0, "scale_x": 1.1001, "scale_y": 1}}})",
         "en", 9, {"Edge"}, {R"("Beyond": {"offset_x_mm": 0, "offset_y_mm": 0, "scale_x": 1.1001, "scale_y": 1})"}},
        {"calibrations that are not an object", R"({"lang": "en", "printer_calibrations": [1, "two"]})", "en", 9,
         {}, {R"("printer_calibrations": [1, "two"])"}},
        {"members of a later version",
         R"({"lang": "en", "theme": "dark", "recent": ["a.json", "b\u00e9.json"], "zoom": 1.5, "on": true})",
         "en", 9, {}, {R"("theme": "dark")", R"("recent": ["a.json", "b\u00e9.json"])", R"("zoom": 1.5)", R"("on": true)"}},
        {"a preview height that cannot be one", R"({"lang": "en", "preview_height": -4})", "en", 9, {},
         {R"("preview_height": -4)"}},
        {"a text that only looks like a huge number", R"({"note": "x 1e999 \" 1e999"})", "en", 9, {},
         {R"("note": "x 1e999 \" 1e999")"}},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        reset_settings();
        PRINT_OFFSET_X_MM = 9.0;
        dir.write("bank_draft_config.json", c.content);
        load_config();
        EXPECT_EQ(LANG, c.lang);
        EXPECT_EQ(PRINT_OFFSET_X_MM, c.x);
        std::vector<std::string> used;
        for (const auto& [printer, calibration] : PRINTER_CALIBRATIONS)
            used.push_back(printer);
        EXPECT_EQ(used, c.calibrated);

        save_config(LANG);
        const std::string saved = dir.read("bank_draft_config.json");
        EXPECT_EQ(saved.find('\n'), std::string::npos);
        for (const std::string& text : c.kept)
            EXPECT_NE(saved.find(text), std::string::npos) << text << "\nin " << saved;
        // Read again, the saved file gives the same settings and saves the same.
        const auto calibrations = PRINTER_CALIBRATIONS;
        // Starting from reset values, a second load and save must give the same text; members that
        // were lost, doubled or reordered on the way would show here.
        reset_settings();
        load_config();
        EXPECT_EQ(PRINTER_CALIBRATIONS, calibrations);
        save_config(LANG);
        EXPECT_EQ(dir.read("bank_draft_config.json"), saved);
    }
}

// The register's server: a URI is taken, anything else kept as it was; a
// password typed into the file by hand is never written back.
TEST_F(SettingsTest, TheRegisterMemberNamesAServerAndIsNeverSavedWithAPassword)
{
    struct RegisterCase {
        std::string member;                // the JSON value
        std::optional<std::string> taken;  // REGISTER_URL after reading
        std::string saved;                 // what the next save writes for the member
    };
    const RegisterCase cases[] = {
        {R"("postgresql://clerk@db.example/register?sslmode=require")",
         "postgresql://clerk@db.example/register?sslmode=require",
         R"("register": "postgresql://clerk@db.example/register?sslmode=require")"},
        {R"("postgresql://clerk:s3cret@db.example/register")", "postgresql://clerk:s3cret@db.example/register",
         R"("register": "postgresql://clerk@db.example/register")"},
        {R"("postgres://db/register?password=s3cret&port=5433")", "postgres://db/register?password=s3cret&port=5433",
         R"("register": "postgres://db/register?port=5433")"},
        {R"("/home/clerk/bank_drafts.db")", std::nullopt, R"("register": "/home/clerk/bank_drafts.db")"},
        {"42", std::nullopt, R"("register": 42)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        reset_settings();
        dir.write("bank_draft_config.json", R"({"lang": "en", "register": )" + c.member + "}");
        load_config();
        EXPECT_EQ(REGISTER_URL, c.taken);
        save_config(LANG);
        const std::string saved = dir.read("bank_draft_config.json");
        EXPECT_NE(saved.find(c.saved), std::string::npos) << saved;
        EXPECT_EQ(saved.find("s3cret"), std::string::npos) << saved;
    }
    reset_settings();
    EXPECT_FALSE(REGISTER_URL);
    save_config("en");
    EXPECT_EQ(dir.read("bank_draft_config.json").find("register"), std::string::npos)
        << "a register file names no server";
}

TEST_F(SettingsTest, WhatTheUserChangesReplacesWhatWasKept)
{
    dir.write("bank_draft_config.json",
              R"({"lang": "en", "preview_height": "tall", "printer_calibrations": {)"
              R"("Lab": {"offset_x_mm": 99, "offset_y_mm": 0, "scale_x": 1, "scale_y": 1}}})");
    load_config();
    EXPECT_TRUE(PRINTER_CALIBRATIONS.empty());
    PRINTER_CALIBRATIONS["Lab"] = {1.0, 2.0, 1.0, 1.0};
    PREVIEW_HEIGHT = 200;
    save_config(LANG);
    // The whole text is compared, so a kept value written beside the new one would fail: once a
    // member is set, its old text is gone.
    EXPECT_EQ(dir.read("bank_draft_config.json"),
              R"({"lang": "en", "offset_x_mm": 0.0, "offset_y_mm": 0.0, "layout_path": ")" +
                  dir.file("form_layout.json") +
                  R"(", "main_geom": null, "preview_height": 200, "printer_calibrations": {"Lab": )"
                  R"({"offset_x_mm": 1.0, "offset_y_mm": 2.0, "scale_x": 1.0, "scale_y": 1.0}}})");
}

// Nothing of such a file is used, and the next save keeps it beside the new one.
TEST_F(SettingsTest, AFileThatCannotBeReadIsSetAsideBeforeItIsReplaced)
{
    // Each content fails as a whole and for a different reason: a byte-order mark in front, a text
    // cut short, and an array in place of an object.
    const std::string contents[] = {
        std::string("\xEF\xBB\xBF") + R"({"lang": "en", "printer_calibrations": {"Lab": {}}})",
        R"({"lang": "en", "printer_calibrations": {"Lab": )",
        R"(["en"])",
    };
    for (const std::string& content : contents) {
        SCOPED_TRACE(content);
        reset_settings();
        // The previous round leaves its own file under this name, which would hide whether this
        // round made one.
        std::filesystem::remove(CONFIG_PATH + UNREAD_CONFIG_SUFFIX);
        dir.write("bank_draft_config.json", content);
        load_config();
        EXPECT_EQ(LANG, "fr");
        save_config(LANG);
        EXPECT_EQ(dir.read(std::string("bank_draft_config.json") + UNREAD_CONFIG_SUFFIX), content);
        EXPECT_EQ(dir.read("bank_draft_config.json"), config_json("fr"));
        // Once set aside, it is not written over by the saves that follow.
        dir.write(std::string("bank_draft_config.json") + UNREAD_CONFIG_SUFFIX, "moved by the user");
        save_config(LANG);
        EXPECT_EQ(dir.read(std::string("bank_draft_config.json") + UNREAD_CONFIG_SUFFIX), "moved by the user");
    }
}

// The disk is full: the write goes to /dev/full, which refuses it as a full
// disk does. The caller hears of it in the interface language.
TEST_F(SettingsTest, ASaveOnAFullDiskReportsItsFailureAndKeepsTheOldFile)
{
    PRINTER_CALIBRATIONS["Lab"] = {1.0, 2.0, 1.0, 1.0};
    save_config("fr");
    const std::string before = dir.read("bank_draft_config.json");
    std::filebuf full;
    ASSERT_TRUE(full.open("/dev/full", std::ios::out | std::ios::binary));
    set_config_write_step([&full](std::ostream& out, std::string_view data) {
        // Swapping the buffer sends the text to /dev/full in place of the real file. The bytes can
        // sit in the buffer until a flush, so the error may come only after this insertion
        // returned.
        out.rdbuf(&full);
        out << data;
    });
    PRINTER_CALIBRATIONS["Ink"] = {0.5, 0.5, 1.0, 1.0};
    // The error text follows the interface language, so that is set before the save; the argument
    // of save_config is the language written to the file.
    apply_language("fr");
    try {
        save_config("fr");
        ADD_FAILURE() << "a save on a full disk reported success";
    } catch (const Error& e) {
        const std::string message = e.what();
        // With an empty reason the translated text is just the fixed opening, and rfind at
        // position 0 tests that the message starts with it. This needs the reason to stand at the
        // end of the translation.
        const std::string ours = t("err_settings_not_saved", {{"reason", std::string()}});
        EXPECT_EQ(message.rfind(ours, 0), 0u) << message;
        EXPECT_NE(message.find(CONFIG_PATH), std::string::npos) << message;
        EXPECT_NE(message.find(std::strerror(ENOSPC)), std::string::npos) << message;
    }
    EXPECT_EQ(dir.read("bank_draft_config.json"), before);
    EXPECT_EQ(PRINTER_CALIBRATIONS.size(), 2u) << "the settings in memory stay as they are";
}

}  // namespace
}  // namespace bank_draft
