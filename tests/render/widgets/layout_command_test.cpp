/*
 * Drives the choice of a layout file through the running application, with scripted answers in
 * place of the file dialogs. The state under test is global: LAYOUT_PATH and LAYOUT_DIR say which
 * layout is used, LAYOUT_STATUS and the status line what was last found, and the configuration
 * file what is remembered. A good choice changes all of them; a bad one changes only the status,
 * so the earlier layout stays in use. Answers must be queued before choose_layout is called, and a
 * call without one counts as cancelled.
 */
#include "preview_app_fixture.h"

#include "app_paths.h"
#include "records/widgets/draft_list.h"
#include "render/form_layout.h"
#include "settings.h"
#include "store/draft_view.h"
#include "translations.h"
#include "widgets/qt_text.h"

#include <fstream>
#include <sstream>

namespace bank_draft {
namespace {

using testing::PreviewAppTest;

// Translated when called, so it follows the language set at that moment.
QString expected(const char* key, const std::string& path) { return qs(t(key, {{"path", path}})); }

// Gives an empty string for a file that cannot be opened.
std::string read_text(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(PreviewAppTest, StatusDisplayFollowsTheFileAtTheLayoutPath)
{
    const std::string path = dir.file("form_layout.json");
    for (const char* lang : {"en", "fr"}) {
        apply_language(lang);
        // The first pass leaves a good file behind, so the second has to remove it to start from
        // missing again.
        std::filesystem::remove(path);
        // Changing the language, even to the current one, reads the layout file again and rewrites
        // the status line.
        app->change_language(lang);
        EXPECT_EQ(LAYOUT_STATUS, LayoutStatus::missing);
        EXPECT_EQ(status(), expected("layout_status_missing", path));
        // Valid JSON, but a list where an object is needed.
        dir.write("form_layout.json", "[]");
        app->change_language(lang);
        EXPECT_EQ(LAYOUT_STATUS, LayoutStatus::bad);
        EXPECT_EQ(status(), expected("layout_status_bad", path));
        // At the program's own path an empty object is good enough, although a file picked in the
        // dialog must place a field.
        dir.write("form_layout.json", "{}");
        app->change_language(lang);
        EXPECT_EQ(LAYOUT_STATUS, LayoutStatus::ok);
        EXPECT_EQ(status(), expected("layout_chosen", path));
    }
}

TEST_F(PreviewAppTest, ChooseLayoutAsksForAJsonFileInTheApplicationFolder)
{
    // A marker text: if it is still there afterwards, cancelling wrote nothing to the status line.
    ui().status()->setText(QStringLiteral("before"));
    app->choose_layout();  // cancelled
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "open_file");
    EXPECT_EQ(fake->shown[0].title, qs(t("layout_choose")));
    EXPECT_EQ(fake->last_dir, qs(APP_DIR));
    EXPECT_EQ(fake->last_filters, (QStringList{"JSON files (*.json)", "All files (*.*)"}));
    EXPECT_EQ(status(), "before");
    EXPECT_EQ(LAYOUT_PATH, dir.file("form_layout.json"));
    // Cancelling must not create a configuration file either.
    EXPECT_FALSE(std::filesystem::exists(CONFIG_PATH));
}

TEST_F(PreviewAppTest, ChoosingAGoodThenABadLayout)
{
    std::filesystem::create_directory(dir.file("forms"));
    const std::string good = dir.file("forms/good.json");
    const std::string bad = dir.file("forms/bad.json");
    dir.write("forms/good.json", R"({"fields": {"date": {"x_mm": 10, "y_mm": 20}}})");
    dir.write("forms/bad.json", R"({"fields": null})");
    // Set to another value first, so that the ok checked below can only come from the choice.
    LAYOUT_STATUS = LayoutStatus::missing;
    ASSERT_FALSE(ui().composer()->warning_given());

    // The answers are used in order, one for each call of choose_layout.
    fake->file_answers = {qs(good), qs(bad)};
    app->choose_layout();
    EXPECT_EQ(LAYOUT_PATH, good);
    // The folder follows the chosen file.
    EXPECT_EQ(LAYOUT_DIR, dir.file("forms"));
    EXPECT_EQ(LAYOUT_STATUS, LayoutStatus::ok);
    EXPECT_TRUE(ui().composer()->warning_given());
    EXPECT_EQ(status(), expected("layout_chosen", good));
    // The path is searched for as raw text, so this relies on it needing no escapes in JSON.
    EXPECT_NE(read_text(CONFIG_PATH).find(R"("layout_path": ")" + good + "\""), std::string::npos)
        << read_text(CONFIG_PATH);

    // Kept to show that the bad choice leaves the file as it was, byte for byte.
    const std::string config_before = read_text(CONFIG_PATH);
    app->choose_layout();
    EXPECT_EQ(LAYOUT_STATUS, LayoutStatus::bad);
    EXPECT_EQ(status(), expected("layout_status_bad", bad));
    EXPECT_EQ(LAYOUT_PATH, good);
    EXPECT_EQ(LAYOUT_DIR, dir.file("forms"));
    EXPECT_EQ(read_text(CONFIG_PATH), config_before);

    // The next composition still uses the good layout, silently.
    DraftView record;
    record.set("date", std::string("15/01/2024"));
    ui().composer()->compose(record, ui().composer()->layout_of_drawer(std::nullopt), false);
    EXPECT_EQ(LAYOUT_STATUS, LayoutStatus::bad) << "a composition leaves the status alone";
    EXPECT_EQ(status(), expected("layout_status_bad", bad));
    // Reads LAYOUT_PATH again, which still names the good file, so the refused choice disappears
    // from the status line.
    app->change_language(qs(LANG));
    EXPECT_EQ(status(), expected("layout_chosen", good));

    // After a choice the once-only warning never comes, even once the file breaks.
    std::filesystem::remove(good);
    // The layout in use is now missing. A first composition would warn about that, but the choice
    // above has already used up the warning.
    ui().composer()->compose(record, ui().composer()->layout_of_drawer(std::nullopt), false);
    EXPECT_EQ(LAYOUT_STATUS, LayoutStatus::ok) << "a composition leaves the status alone";
    EXPECT_EQ(status(), expected("layout_chosen", good));
    EXPECT_TRUE(fake->shown.size() == 2u);  // only the two file dialogs, no message box
}

TEST_F(PreviewAppTest, UnreadableChoicesAreBadWithTheirOwnPath)
{
    // A folder with a fitting name: the path exists but cannot be read as a file.
    std::filesystem::create_directory(dir.file("folder.json"));
    // A byte order mark before otherwise valid JSON is refused.
    dir.write("bom.json", "\xEF\xBB\xBF{}");
    dir.write("list.json", "[]");
    // 1e39 is an ordinary double but lies beyond the largest float, about 3.4e38. The 1e-300 below
    // is the opposite case, too small for a float to tell from zero.
    dir.write("far.json", R"({"fields": {"amount": {"x_mm": 1e39}}})");
    dir.write("tiny.json", R"({"fields": {"amount": {"size": 1e-300}}})");
    for (const char* name : {"folder.json", "bom.json", "list.json", "absent.json", "far.json", "tiny.json"}) {
        // Reset on each turn, so that bad cannot be left over from the file before.
        LAYOUT_STATUS = LayoutStatus::ok;
        fake->file_answers = {qs(dir.file(name))};
        app->choose_layout();
        EXPECT_EQ(LAYOUT_STATUS, LayoutStatus::bad) << name;
        EXPECT_EQ(status(), expected("layout_status_bad", dir.file(name))) << name;
        EXPECT_EQ(LAYOUT_PATH, dir.file("form_layout.json"));
    }
    // Refused files do not count as a choice, so the missing-layout warning is still to come.
    EXPECT_FALSE(ui().composer()->warning_given());
}

TEST_F(PreviewAppTest, LoadLayoutRefusesTheSettingsFileAndShowsAGoodLayoutAtOnce)
{
    ASSERT_TRUE(ui().drafts()->select_id(first_id));
    app->toggle_preview();
    // Lets the preview draw before its image is looked up.
    QApplication::processEvents();
    ASSERT_NE(image_item(), nullptr);
    // QImage shares its data but counts references, so this copy stays valid when the preview
    // replaces its item.
    const QImage builtin = image_item()->image;

    // Any JSON file is not a layout: the settings file places no field.
    save_config(LANG);
    ASSERT_TRUE(std::filesystem::exists(CONFIG_PATH));
    fake->file_answers = {qs(CONFIG_PATH)};
    app->choose_layout();
    EXPECT_EQ(LAYOUT_STATUS, LayoutStatus::bad);
    EXPECT_EQ(status(), expected("layout_status_bad", CONFIG_PATH));
    EXPECT_EQ(LAYOUT_PATH, dir.file("form_layout.json"));

    // A good one shows in the preview without another selection.
    const std::string good = dir.file("good.json");
    dir.write("good.json", R"({"image": "form_scan.png", "fields": {"payee_name": {"x_mm": 20, "y_mm": 30}}})");
    fake->file_answers = {qs(good)};
    app->choose_layout();
    EXPECT_EQ(LAYOUT_PATH, good);
    // With the preview open, its own message is the one left on the status line, so it is expected
    // here instead of the usual text for a choice.
    EXPECT_EQ(status(), qs(t("preview_layout_used", {{"path", good}})));
    ASSERT_NE(image_item(), nullptr);
    EXPECT_NE(image_item()->image, builtin);
}

TEST_F(PreviewAppTest, FirstCompositionRepeatsTheMissingWarningOnce)
{
    app->change_language("en");
    ASSERT_EQ(LAYOUT_STATUS, LayoutStatus::missing);
    // Overwrites the warning already shown at start, so that the composition has to write it
    // again.
    ui().status()->setText(QStringLiteral("Total drafts: 2"));
    DraftView record;
    ui().composer()->compose(record, ui().composer()->layout_of_drawer(std::nullopt), true);
    EXPECT_EQ(status(), expected("layout_status_missing", LAYOUT_PATH));
    ui().status()->setText(QStringLiteral("other"));
    ui().composer()->compose(record, ui().composer()->layout_of_drawer(std::nullopt), true);
    // The second composition finds the same missing layout and must stay silent.
    EXPECT_EQ(status(), "other");
    EXPECT_EQ(temp_files(), 0);
}

}  // namespace
}  // namespace bank_draft
