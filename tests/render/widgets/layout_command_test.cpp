#include "preview_app_fixture.h"

#include "app_paths.h"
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

QString expected(const char* key, const std::string& path) { return qs(t(key, {{"path", path}})); }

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
        LANG = lang;
        std::filesystem::remove(path);
        app->_show_layout_status();
        EXPECT_EQ(LAYOUT_STATUS, "missing");
        EXPECT_EQ(status(), expected("layout_status_missing", path));
        dir.write("form_layout.json", "[]");
        app->_show_layout_status();
        EXPECT_EQ(LAYOUT_STATUS, "bad");
        EXPECT_EQ(status(), expected("layout_status_bad", path));
        dir.write("form_layout.json", "{}");
        app->_show_layout_status();
        EXPECT_EQ(LAYOUT_STATUS, "ok");
        EXPECT_EQ(status(), expected("layout_chosen", path));
    }
}

TEST_F(PreviewAppTest, ChooseLayoutAsksForAJsonFileInTheApplicationFolder)
{
    app->set_status(QStringLiteral("before"));
    app->choose_layout();  // cancelled
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "open_file");
    EXPECT_EQ(fake->shown[0].title, qs(t("layout_choose")));
    EXPECT_EQ(fake->last_dir, qs(APP_DIR));
    EXPECT_EQ(fake->last_filters, (QStringList{"JSON files (*.json)", "All files (*.*)"}));
    EXPECT_EQ(status(), "before");
    EXPECT_EQ(LAYOUT_PATH, dir.file("form_layout.json"));
    EXPECT_FALSE(std::filesystem::exists(CONFIG_PATH));
}

TEST_F(PreviewAppTest, ChoosingAGoodThenABadLayout)
{
    std::filesystem::create_directory(dir.file("forms"));
    const std::string good = dir.file("forms/good.json");
    const std::string bad = dir.file("forms/bad.json");
    dir.write("forms/good.json", R"({"fields": {"date": {"x_mm": 10, "y_mm": 20}}})");
    dir.write("forms/bad.json", R"({"fields": null})");
    LAYOUT_STATUS = "missing";
    app->_layout_warned = false;

    fake->file_answers = {qs(good), qs(bad)};
    app->choose_layout();
    EXPECT_EQ(LAYOUT_PATH, good);
    EXPECT_EQ(LAYOUT_DIR, dir.file("forms"));
    EXPECT_EQ(LAYOUT_STATUS, "ok");
    EXPECT_TRUE(app->_layout_warned);
    EXPECT_EQ(status(), expected("layout_chosen", good));
    EXPECT_NE(read_text(CONFIG_PATH).find(R"("layout_path": ")" + good + "\""), std::string::npos)
        << read_text(CONFIG_PATH);

    const std::string config_before = read_text(CONFIG_PATH);
    app->choose_layout();
    EXPECT_EQ(LAYOUT_STATUS, "bad");
    EXPECT_EQ(status(), expected("layout_status_bad", bad));
    EXPECT_EQ(LAYOUT_PATH, good);
    EXPECT_EQ(LAYOUT_DIR, dir.file("forms"));
    EXPECT_EQ(read_text(CONFIG_PATH), config_before);

    // The next composition still uses the good layout, silently.
    DraftView record;
    record.set("date", std::string("15/01/2024"));
    std::string pdf = app->_generate_pdf(record, false);
    std::filesystem::remove(pdf);
    EXPECT_EQ(LAYOUT_STATUS, "ok");
    EXPECT_EQ(status(), expected("layout_status_bad", bad));
    app->_show_layout_status();
    EXPECT_EQ(status(), expected("layout_chosen", good));

    // After a choice the once-only warning never comes, even once the file breaks.
    std::filesystem::remove(good);
    pdf = app->_generate_pdf(record, false);
    std::filesystem::remove(pdf);
    EXPECT_EQ(LAYOUT_STATUS, "missing");
    EXPECT_EQ(status(), expected("layout_chosen", good));
    EXPECT_TRUE(fake->shown.size() == 2u);  // only the two file dialogs, no message box
}

TEST_F(PreviewAppTest, UnreadableChoicesAreBadWithTheirOwnPath)
{
    std::filesystem::create_directory(dir.file("folder.json"));
    dir.write("bom.json", "\xEF\xBB\xBF{}");
    dir.write("list.json", "[]");
    for (const char* name : {"folder.json", "bom.json", "list.json", "absent.json"}) {
        LAYOUT_STATUS = "ok";
        fake->file_answers = {qs(dir.file(name))};
        app->choose_layout();
        EXPECT_EQ(LAYOUT_STATUS, "bad") << name;
        EXPECT_EQ(status(), expected("layout_status_bad", dir.file(name))) << name;
        EXPECT_EQ(LAYOUT_PATH, dir.file("form_layout.json"));
    }
    EXPECT_FALSE(app->_layout_warned);
}

TEST_F(PreviewAppTest, FirstCompositionRepeatsTheMissingWarningOnce)
{
    LANG = "en";
    app->_show_layout_status();
    ASSERT_EQ(LAYOUT_STATUS, "missing");
    app->set_status(QStringLiteral("Total drafts: 2"));
    DraftView record;
    std::filesystem::remove(app->_generate_pdf(record, true));
    EXPECT_EQ(status(), expected("layout_status_missing", LAYOUT_PATH));
    app->set_status(QStringLiteral("other"));
    std::filesystem::remove(app->_generate_pdf(record, true));
    EXPECT_EQ(status(), "other");
    EXPECT_EQ(temp_files(), 0);
}

}  // namespace
}  // namespace bank_draft
