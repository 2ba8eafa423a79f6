#include "data_dir.h"

#include "app_paths.h"
#include "errors.h"
#include "support/temp_app_dir.h"
#include "user_environment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace bank_draft {
namespace {

namespace fs = std::filesystem;

// The values of in stand in this order: program folder, whether it is writable, whether it is a
// system install, the option, the variable, the home for user data. With an empty dir, source is
// not compared.
struct RuleCase {
    const char* what;
    DataDirInputs in;
    std::string dir;  // empty: refused
    DataDirSource source;
};

TEST(DataDirRule, TheFolderFollowsTheOptionTheVariableThenWhereTheProgramMayWrite)
{
    const std::string home = "/home/ann/.local/share";
    // The option wins over the variable, and the variable over the rest. Without them the
    // program's folder is taken if it is writable and not a system install; otherwise "/velmora"
    // is added to the user's data home. So "/usr/bin", though writable, gives
    // "/home/ann/.local/share/velmora".
    const RuleCase cases[] = {
        {"a build or portable folder, writable",
         {"/opt/v", true, false, {}, {}, home},
         "/opt/v",
         DataDirSource::program},
        {"a read-only program folder", {"/opt/v", false, false, {}, {}, home}, home + "/velmora", DataDirSource::user},
        {"a system install, even where root may write",
         {"/usr/bin", true, true, {}, {}, home},
         home + "/velmora",
         DataDirSource::user},
        {"--data-dir over a writable folder",
         {"/opt/v", true, false, "/srv/reg", {}, home},
         "/srv/reg",
         DataDirSource::option},
        {"--data-dir over the variable",
         {"/usr/bin", false, true, "/srv/reg", "/srv/env", home},
         "/srv/reg",
         DataDirSource::option},
        {"the variable over a writable folder",
         {"/opt/v", true, false, {}, "/srv/env", home},
         "/srv/env",
         DataDirSource::variable},
        {"the variable for a system install",
         {"/usr/bin", false, true, {}, "rel/env", home},
         "rel/env",
         DataDirSource::variable},
        {"an empty variable counts as unset",
         {"/usr/bin", false, true, {}, "", home},
         home + "/velmora",
         DataDirSource::user},
        {"no home and a read-only folder", {"/usr/bin", false, true, {}, {}, ""}, "", DataDirSource::user},
        {"no home but a writable folder", {"/opt/v", true, false, {}, {}, ""}, "/opt/v", DataDirSource::program},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.dir.empty()) {
            try {
                choose_data_dir(c.in);
                // Records a failure without throwing, so the handler below is not entered and the
                // remaining cases still run.
                ADD_FAILURE() << "no folder refused";
            } catch (const Error& e) {
                // The message has to name the variable, since setting it is a way out for a user
                // without a home folder.
                EXPECT_NE(std::string(e.what()).find(DATA_DIR_VARIABLE), std::string::npos) << e.what();
            }
            continue;
        }
        const DataDirChoice got = choose_data_dir(c.in);
        // Compared as paths, so a difference in separators alone does not fail the case.
        EXPECT_EQ(fs_path(got.dir), fs_path(c.dir));
        EXPECT_EQ(got.source, c.source);
    }
}

TEST(DataDirRule, TheLocaleDecidesTheLanguageOfTheTerminalTexts)
{
    using O = std::optional<std::string>;
    // The order is LC_ALL, LC_MESSAGES, LANG, and the first one that is set and not empty decides.
    // "C" counts as set, so it gives English despite the French values after it, while two empty
    // values let "fr_BE" through. A language other than French falls back to English.
    const std::tuple<O, O, O, const char*> cases[] = {
        {{}, {}, {}, "en"},
        {{}, {}, "fr_FR.UTF-8", "fr"},
        {{}, {}, "de_DE.UTF-8", "en"},
        {{}, "fr_CA.UTF-8", "en_GB.UTF-8", "fr"},
        {"C", "fr_FR.UTF-8", "fr_FR.UTF-8", "en"},
        {"", "", "fr_BE", "fr"},
    };
    for (const auto& [all, messages, lang, want] : cases)
        EXPECT_EQ(language_of_locale(all, messages, lang), want)
            << all.value_or("-") << " " << messages.value_or("-") << " " << lang.value_or("-");
}

// A system install: the program in bin/, what it ships in share/velmora.
class InstalledLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tree has no register and no user data folder, so a test that prepares one begins as
        // a first start would.
        fs::create_directories(fs_path(root.file("bin")));
        fs::create_directories(fs_path(root.file("share/velmora")));
        root.write("share/velmora/help.html", "<p>help</p>");
        root.write("share/velmora/form_layout.json", R"({"fields": {"amount": {"x_mm": 1, "y_mm": 2}}})");
        root.write("share/velmora/form_scan.png", "the shipped scan");
    }
    testing::TempAppDir root;
};

TEST_F(InstalledLayout, TheShippedFilesAreFoundBesideTheProgramOrInItsShareFolder)
{
    EXPECT_EQ(fs_path(shipped_files_dir(root.file("bin"))), fs_path(root.file("share/velmora")));
    EXPECT_EQ(shipped_files_dir(root.file("share/velmora")), root.file("share/velmora"));
    // A build folder holds its help beside the program.
    root.write("bin/help.html", "<p>help</p>");
    // The share folder still holds its help page, so this shows that the one beside the program is
    // preferred.
    EXPECT_EQ(shipped_files_dir(root.file("bin")), root.file("bin"));
    // Nothing found anywhere: the program's own folder.
    EXPECT_EQ(shipped_files_dir(root.path()), root.path());
}

TEST_F(InstalledLayout, AFirstStartCopiesTheSampleOnceAndNeverOverTheUsersFiles)
{
    // Several levels of this path do not exist yet, so preparing the folder must create the
    // parents too.
    const std::string data = root.file("home/.local/share/velmora");
    prepare_data_dir(data, root.file("share/velmora"));
    EXPECT_EQ(root.read("home/.local/share/velmora/form_layout.json"), root.read("share/velmora/form_layout.json"));
    EXPECT_EQ(root.read("home/.local/share/velmora/form_scan.png"), "the shipped scan");
    EXPECT_FALSE(fs::exists(fs_path(data + "/help.html"))) << "help pages are read where they are shipped";
    // The match is exact: the owner may read, write and enter, and group and others have no
    // rights.
    EXPECT_EQ(fs::status(fs_path(data)).permissions(), fs::perms::owner_all) << "the register is the user's alone";

    // The user's own layout, in a folder that has no register yet: kept.
    root.write("home/.local/share/velmora/form_layout.json", "mine");
    fs::remove(fs_path(data + "/form_scan.png"));
    // The two sample files are judged one by one: the existing layout is kept, while the missing
    // scan is copied again because there is still no register.
    prepare_data_dir(data, root.file("share/velmora"));
    EXPECT_EQ(root.read("home/.local/share/velmora/form_layout.json"), "mine");
    EXPECT_EQ(root.read("home/.local/share/velmora/form_scan.png"), "the shipped scan");

    // Once the register is there, a scan the user took away stays away.
    root.write("home/.local/share/velmora/bank_drafts.db", "");
    fs::remove(fs_path(data + "/form_scan.png"));
    prepare_data_dir(data, root.file("share/velmora"));
    EXPECT_FALSE(fs::exists(fs_path(data + "/form_scan.png")));
    EXPECT_EQ(root.read("home/.local/share/velmora/form_layout.json"), "mine");
}

// With the register on a server no register file ever comes: the settings
// file tells a first start from a later one.
TEST_F(InstalledLayout, ARegisterOnAServerGetsTheSampleOnlyAtItsFirstStart)
{
    const std::string data = root.file("home/.local/share/velmora");
    prepare_data_dir(data, root.file("share/velmora"), false);
    EXPECT_EQ(root.read("home/.local/share/velmora/form_scan.png"), "the shipped scan");

    root.write("home/.local/share/velmora/bank_draft_config.json", R"({"register": "postgresql://db/register"})");
    fs::remove(fs_path(data + "/form_scan.png"));
    prepare_data_dir(data, root.file("share/velmora"), false);
    EXPECT_FALSE(fs::exists(fs_path(data + "/form_scan.png"))) << "a scan the user took away stays away";
    EXPECT_FALSE(fs::exists(fs_path(data + "/bank_drafts.db")));
}

TEST_F(InstalledLayout, AFolderThatCannotBeMadeIsRefusedNamingIt)
{
    root.write("in_the_way", "a file");
    // Two ways to fail: the wanted folder is itself a file, or a file stands where its parent
    // should be. Both must raise an Error that names the folder asked for.
    for (const std::string& dir : {root.file("in_the_way"), root.file("in_the_way/velmora")}) {
        try {
            prepare_data_dir(dir, root.file("share/velmora"));
            ADD_FAILURE() << dir << " taken as a data folder";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(dir), std::string::npos) << e.what();
        }
    }
    // The refusal must not remove or overwrite the file that was in the way.
    EXPECT_EQ(root.read("in_the_way"), "a file");
}

}  // namespace
}  // namespace bank_draft
