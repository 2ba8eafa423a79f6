#include "app_paths.h"
#include "settings.h"
#include "translations.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

namespace bank_draft {
namespace {

TEST(AppPaths, EveryPathLivesInTheApplicationDirectory)
{
    testing::TempAppDir dir;
    init_paths(dir.path() + "/sub/../");
    reset_settings();
    EXPECT_EQ(APP_DIR, dir.path());
    EXPECT_EQ(DB_PATH, dir.path() + "/bank_drafts.db");
    EXPECT_EQ(CONFIG_PATH, dir.path() + "/bank_draft_config.json");
    EXPECT_EQ(ICON_PATH, dir.path() + "/draft.ico");
    EXPECT_EQ(SHIPPED_DIR, dir.path());
    EXPECT_EQ(LAYOUT_PATH, dir.path() + "/form_layout.json");
    EXPECT_EQ(LAYOUT_DIR, dir.path());
    EXPECT_EQ(LAYOUT_STATUS, LayoutStatus::ok);
    EXPECT_EQ(LANG, "fr");
    EXPECT_FALSE(WIN_GEOM);
    EXPECT_STREQ(APP_VERSION, "1.1");
    EXPECT_EQ(BUILD_NO, 8);
}

// Computing the paths is not a reason to forget what the user chose: the
// settings start over only where a caller asks for it.
TEST(AppPaths, ComputingThePathsLeavesTheSettingsAsTheyAre)
{
    testing::TempAppDir dir;
    apply_language("en");
    PRINT_OFFSET_X_MM = 4.5;
    WIN_GEOM = "800x600+1+2";
    init_paths(dir.path() + "/sub");
    EXPECT_EQ(DB_PATH, dir.path() + "/sub/bank_drafts.db");
    EXPECT_EQ(LANG, "en");
    EXPECT_EQ(language(), "en");
    EXPECT_EQ(PRINT_OFFSET_X_MM, 4.5);
    EXPECT_EQ(WIN_GEOM, "800x600+1+2");
    reset_settings();
    EXPECT_EQ(LANG, "fr");
    EXPECT_EQ(language(), "fr");
    EXPECT_EQ(PRINT_OFFSET_X_MM, 0.0);
    init_paths(dir.path());
}

// A system install: the register and settings in the user's data folder, the
// icon (and the help pages) where the package put them.
TEST(AppPaths, TheShippedFilesMayLiveApartFromTheData)
{
    testing::TempAppDir dir;
    init_paths(dir.path() + "/data/", dir.path() + "/share/velmora");
    reset_settings();
    EXPECT_EQ(APP_DIR, dir.path() + "/data");
    EXPECT_EQ(DB_PATH, dir.path() + "/data/bank_drafts.db");
    EXPECT_EQ(CONFIG_PATH, dir.path() + "/data/bank_draft_config.json");
    EXPECT_EQ(LAYOUT_PATH, dir.path() + "/data/form_layout.json");
    EXPECT_EQ(SHIPPED_DIR, dir.path() + "/share/velmora");
    EXPECT_EQ(ICON_PATH, dir.path() + "/share/velmora/draft.ico");
    init_paths(dir.path());
}

}  // namespace
}  // namespace bank_draft
