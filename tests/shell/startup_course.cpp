// The start-up course driven in-process: built into startup_tests together
// with main.cpp (without its entry point), on the headless test QApplication.
#include "app_paths.h"
#include "help_page.h"
#include "main_window/main_window.h"
#include "main_window/server_login.h"
#include "render/temp_file.h"
#include "settings.h"
#include "single_instance.h"
#include "startup.h"
#include "store/database.h"
#include "store/pg_connection.h"
#include "store/pg_password.h"
#include "store/pg_pool.h"
#include "store/pg_schema.h"
#include "store/schema.h"
#include "support/fake_dialogs.h"
#include "support/pg_lab.h"
#include "support/register_files.h"
#include "support/temp_app_dir.h"
#include "translations.h"
#include "widgets/qt_text.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <tuple>

namespace bank_draft {
namespace {

using testing::TempAppDir;
namespace fs = std::filesystem;

// Each test gets its own directory, the guard name that goes with it and a recording dialog set,
// so that run_startup can run to its end with nobody at the screen. The QApplication and the
// globals LANG, DEBUG_MODE, APP_DIR and DB_PATH are shared by the whole process.
class StartupTest : public ::testing::Test {
protected:
    // The icon belongs to the shared QApplication, so one set by an earlier test would spoil the
    // isNull checks.
    void SetUp() override { QApplication::setWindowIcon(QIcon()); }
    // Undoes install_fake_dialogs, which ran when the member boxes was initialised.
    void TearDown() override { set_dialogs(nullptr); }

    // The application directory with neither a variable nor a user data location. The tests then
    // expect the database and the settings in that directory itself.
    StartupOptions options() const { return {dir.path(), std::nullopt, {}}; }

    // Quits the event loop as soon as it runs, noting the window shown then.
    void quit_when_running()
    {
        // A zero timer fires only once an event loop runs, so this is called before run_startup
        // and the lambda runs inside it, when the window is already up. It is single-shot: every
        // start that is expected to reach its loop needs a new call, or run_startup would not
        // return.
        QTimer::singleShot(0, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<MainWindow*>(w) && w->isVisible()) {
                    shown_title = w->windowTitle();
                    if (auto* status = w->findChild<QLabel*>(QStringLiteral("status")))
                        shown_status = status->text();
                }
            QApplication::quit();
        });
    }

    // Declared before guard_name because members are initialised in order of declaration and the
    // name is computed from this path.
    TempAppDir dir;
    std::string guard_name = instance_guard_name(dir.path());
    std::shared_ptr<testing::FakeDialogs> boxes = testing::install_fake_dialogs();
    QString shown_title;
    QString shown_status;
};

TEST_F(StartupTest, ASecondInstanceIsRefusedBeforeTouchingSettingsOrDatabase)
{
    // A guard held by the test itself plays the running copy: run_startup is given the same
    // directory and so meets the same name.
    auto first = acquire_instance_guard(guard_name);
    ASSERT_EQ(first->state(), InstanceGuard::State::acquired);
    dir.write("bank_draft_config.json", R"({"lang": "en"})");
    // release keeps the file on disk after the temporary object is gone, like a preview the
    // running copy still has open.
    const std::string running_preview = TempFile(".pdf").release();

    EXPECT_EQ(run_startup({}, options()), 0);
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].kind, "information");
    EXPECT_EQ(boxes->shown[0].title, "Velmora");
    EXPECT_EQ(boxes->shown[0].text, "Application is already running.");
    // The file written above says "en", so LANG still being "fr" shows that the settings were not
    // read.
    EXPECT_EQ(LANG, "fr");
    EXPECT_FALSE(fs::exists(dir.file("bank_drafts.db")));
    EXPECT_TRUE(fs::exists(running_preview)) << "the running copy's files are left alone";
    fs::remove(running_preview);
}

TEST_F(StartupTest, ADatabaseThatCannotBeOpenedStopsTheStartAndIsLeftAlone)
{
    const std::string junk = "these are the user's bytes, not a database\n";
    dir.write("bank_drafts.db", junk);
    dir.write("bank_draft_config.json", R"({"lang": "en"})");

    EXPECT_EQ(run_startup({}, options()), 1);
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].kind, "error");
    EXPECT_EQ(boxes->shown[0].title, qs(t("err_title")));
    EXPECT_TRUE(boxes->shown[0].text.contains(qs(DB_PATH))) << ss(boxes->shown[0].text);
    EXPECT_TRUE(boxes->shown[0].text.contains("not a database")) << ss(boxes->shown[0].text);
    // The same bytes as before: a file that is not a database is neither replaced nor repaired.
    EXPECT_EQ(dir.read("bank_drafts.db"), junk);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<MainWindow*>(w) && w->isVisible());
    // The guard went with the failed start.
    EXPECT_EQ(acquire_instance_guard(guard_name)->state(), InstanceGuard::State::acquired);
}

TEST_F(StartupTest, AFirstStartShowsTheFrenchWindowOverANewDatabase)
{
    // What a run on this folder killed while previewing left behind.
    set_temp_file_owner(app_dir_key(dir.path()));
    // The owner set above is the key of this folder, so the start takes the released file for its
    // own leftover and removes it. In the refused start the preview has to survive.
    const std::string leftover = TempFile(".pdf").release();
    quit_when_running();
    EXPECT_EQ(run_startup({}, options()), 0);
    EXPECT_TRUE(boxes->shown.empty());
    EXPECT_FALSE(shown_title.isEmpty());
    EXPECT_EQ(LANG, "fr");
    EXPECT_FALSE(DEBUG_MODE);
    EXPECT_TRUE(fs::exists(dir.file("bank_drafts.db")));
    EXPECT_TRUE(QApplication::windowIcon().isNull());  // no draft.ico here: the default icon
    EXPECT_FALSE(fs::exists(leftover));
}

// A switch in the wrong letter case is not taken for another: the start is
// refused as a wrong command line before anything is touched.
TEST_F(StartupTest, AWrongCommandLineEndsTheStartWithStatus2)
{
    // A switch in the wrong case, an option without its value, and an argument that is no option.
    // No quit_when_running is needed, since these starts end before the event loop.
    for (const auto& args : {std::vector<std::string>{"--Debug"}, {"--data-dir"}, {"notes.db"}}) {
        EXPECT_EQ(run_startup(args, options()), 2) << args[0];
        EXPECT_FALSE(DEBUG_MODE);
    }
    EXPECT_TRUE(boxes->shown.empty());
    EXPECT_FALSE(fs::exists(dir.file("bank_drafts.db")));
}

// A system install: the program in bin/, what it ships in share/velmora, and
// the user's data location elsewhere.
class InstalledStartupTest : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        fs::create_directories(dir.file("bin"));
        fs::create_directories(dir.file("share/velmora"));
        dir.write("share/velmora/help.html", "<p>help</p>");
        for (const char* name : {"form_layout.json", "form_scan.png"})
            fs::copy_file(std::string(VELMORA_SOURCE_DIR "/examples/") + name, dir.file(std::string("share/velmora/") + name));
        fs::copy_file(VELMORA_SOURCE_DIR "/data/draft.ico", dir.file("share/velmora/draft.ico"));
    }

    StartupOptions installed(std::optional<std::string> variable = std::nullopt) const
    {
        // The variable is passed in as a value, so the tests do not touch the real environment.
        return {dir.file("bin"), std::move(variable), home};
    }

    std::vector<std::string> names_in(const std::string& folder) const
    {
        // Sorted because directory_iterator gives no fixed order and the result is compared with a
        // fixed list.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Only named here, not created, so a test can tell from its existence whether the start used
    // it.
    std::string home = dir.file("home/.local/share");
};

TEST_F(InstalledStartupTest, TheRegisterLivesInTheUsersDataFolderAndNothingIsWrittenBesideTheProgram)
{
    quit_when_running();
    EXPECT_EQ(run_startup({}, installed()), 0);
    EXPECT_TRUE(boxes->shown.empty()) << ss(boxes->shown.empty() ? QString() : boxes->shown[0].text);
    EXPECT_FALSE(shown_title.isEmpty());
    EXPECT_EQ(APP_DIR, home + "/velmora");
    EXPECT_EQ(DB_PATH, home + "/velmora/bank_drafts.db");
    EXPECT_TRUE(fs::exists(DB_PATH));
    EXPECT_EQ(dir.read("home/.local/share/velmora/form_layout.json"), dir.read("share/velmora/form_layout.json"));
    EXPECT_EQ(LAYOUT_STATUS, LayoutStatus::ok) << "the copied sample is the layout in use";
    EXPECT_FALSE(QApplication::windowIcon().isNull()) << "the icon is read where it is shipped";
    EXPECT_EQ(help_page_path("en"), dir.file("share/velmora/help.html"));
    // SetUp left bin empty and put four files in share/velmora. The same contents afterwards show
    // that no database, settings or journal landed beside the program.
    EXPECT_TRUE(names_in(dir.file("bin")).empty());
    EXPECT_EQ(names_in(dir.file("share/velmora")),
              (std::vector<std::string>{"draft.ico", "form_layout.json", "form_scan.png", "help.html"}));
}

TEST_F(InstalledStartupTest, TheOptionThenTheVariableNameTheDataFolder)
{
    const std::string option_dir = dir.file("chosen");
    const std::string variable_dir = dir.file("from_env");
    // Each row holds the arguments, the variable and the folder expected. The last one gives both,
    // and the option wins; it also covers the --data-dir=value spelling, where the first row
    // passes the value as a separate argument.
    const std::tuple<std::vector<std::string>, std::optional<std::string>, std::string> cases[] = {
        {{"--data-dir", option_dir}, std::nullopt, option_dir},
        {{}, variable_dir, variable_dir},
        {{"--data-dir=" + option_dir}, variable_dir, option_dir},
    };
    for (const auto& [args, variable, want] : cases) {
        quit_when_running();
        EXPECT_EQ(run_startup(args, installed(variable)), 0);
        EXPECT_EQ(APP_DIR, want);
        EXPECT_TRUE(fs::exists(fs::path(want) / "bank_drafts.db")) << want;
        EXPECT_TRUE(fs::exists(fs::path(want) / "form_scan.png")) << want;
    }
    EXPECT_TRUE(boxes->shown.empty());
    EXPECT_FALSE(fs::exists(home)) << "the user's data location is left alone";
}

TEST_F(InstalledStartupTest, ADataFolderThatCannotBeCreatedIsSaidAndEndsWithStatus1)
{
    // A regular file where a parent folder is needed makes the creation fail whatever rights the
    // test runs with.
    dir.write("in_the_way", "a file");
    const std::string wanted = dir.file("in_the_way/velmora");
    EXPECT_EQ(run_startup({"--data-dir", wanted}, installed()), 1);
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].kind, "error");
    EXPECT_TRUE(boxes->shown[0].text.contains(qs(wanted))) << ss(boxes->shown[0].text);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<MainWindow*>(w) && w->isVisible());
    EXPECT_EQ(dir.read("in_the_way"), "a file");
}

TEST_F(StartupTest, TheShippedIconBecomesTheWindowIcon)
{
    fs::copy_file(VELMORA_SOURCE_DIR "/data/draft.ico", dir.file("draft.ico"));
    quit_when_running();
    EXPECT_EQ(run_startup({"-debug"}, options()), 0);
    EXPECT_TRUE(DEBUG_MODE);
    QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    // An icon can be non-null and still hold no readable image, so a pixmap is drawn from it.
    EXPECT_FALSE(icon.pixmap(32, 32).isNull());
}

TEST_F(StartupTest, WhatAnInterruptedBackupOrRestoreLeftIsRemovedAndSaidOnce)
{
    dir.write("bank_draft_config.json", R"({"lang": "en"})");
    // Listed beside the register by the run that was killed while writing them.
    dir.write("bank_drafts.db.restoring", "half a register");
    dir.write("bank_drafts.db.restoring-journal", "its journal");
    fs::create_directory(dir.file("usb"));
    dir.write("usb/saved.db.part", "half a backup");
    // One full path to a line, two in all. The journal is not listed, yet it has to go together
    // with the file it belongs to.
    dir.write("bank_drafts.db.unfinished",
              dir.file("bank_drafts.db.restoring") + "\n" + dir.file("usb/saved.db.part") + "\n");
    // Not listed: a file of the user's that merely bears such a name.
    dir.write("bank_drafts.db.restoring-2", "the user's own file");

    quit_when_running();
    EXPECT_EQ(run_startup({}, options()), 0);
    EXPECT_TRUE(boxes->shown.empty());
    // Three leftovers disappear but the message says 2, since the journal is not counted by
    // itself. startsWith leaves room for other status text after it.
    EXPECT_TRUE(shown_status.startsWith(qs(t("status_unfinished_removed", {{"n", "2"}})))) << ss(shown_status);
    for (const char* gone :
         {"bank_drafts.db.restoring", "bank_drafts.db.restoring-journal", "usb/saved.db.part", "bank_drafts.db.unfinished"})
        EXPECT_FALSE(fs::exists(dir.file(gone))) << gone;
    EXPECT_EQ(dir.read("bank_drafts.db.restoring-2"), "the user's own file");

    // The first start removed the list as well, so the second finds nothing to report. The timer
    // has to be armed again for it.
    quit_when_running();
    EXPECT_EQ(run_startup({}, options()), 0);
    EXPECT_FALSE(shown_status.contains(qs(t("status_unfinished_removed", {{"n", "2"}})))) << ss(shown_status);
}

TEST_F(StartupTest, ARegisterWithTriggersIsRefusedNamingThemAndLeftAlone)
{
    dir.write("bank_draft_config.json", R"({"lang": "en"})");
    testing::make_register(dir.file("bank_drafts.db"), {},
                           {"CREATE TRIGGER times_ten AFTER UPDATE OF status ON drafts "
                            "BEGIN UPDATE drafts SET amount = amount * 10 WHERE id = new.id; END"});
    // Read after make_register has finished, so the comparison at the end covers only what the
    // start itself might have written.
    const std::string before = dir.read("bank_drafts.db");
    EXPECT_EQ(run_startup({}, options()), 1);
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].kind, "error");
    EXPECT_TRUE(boxes->shown[0].text.contains(qs(DB_PATH))) << ss(boxes->shown[0].text);
    EXPECT_TRUE(boxes->shown[0].text.contains("times_ten")) << ss(boxes->shown[0].text);
    // A plain comparison inside EXPECT_TRUE keeps a failure from printing the whole binary file.
    EXPECT_TRUE(dir.read("bank_drafts.db") == before);
}

// The register on the lab's server, in a schema of the test's own.
class ServerStartupTest : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        // The start's own boxes come before its window; what the window's
        // tabs tell later is theirs.
        boxes->on_shown = [this](const testing::FakeDialogs::Shown& box) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<MainWindow*>(w) && w->isVisible())
                    return;
            start_boxes.push_back(box);
        };
    }
    void TearDown() override
    {
        forget_pg_password();
        close_idle_pg_connections();
        StartupTest::TearDown();
    }

    // The names in the data folder, the folder itself when it is gone.
    std::vector<std::string> folder_names(const std::string& folder) const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Quits the event loop once the main window shows: a move runs its own
    // loop under a progress window before there is one.
    void quit_when_window_shown()
    {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [this, poll] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<MainWindow*>(w) && w->isVisible()) {
                    shown_title = w->windowTitle();
                    poll->deleteLater();
                    QApplication::quit();
                    return;
                }
        });
        poll->start(10);
    }

    std::int64_t server_drafts()
    {
        Connection conn(url);
        return value_number(conn.query("SELECT count(*) FROM drafts").at(0).at(0));
    }

    // A register file of three drafts in the data folder.
    void make_file_register()
    {
        init_paths(dir.path());
        init_db(dir.file("bank_drafts.db"));
        Connection file(dir.file("bank_drafts.db"));
        file.execute("INSERT INTO payees (id, payee_name) VALUES (1, 'Atelier')");
        file.execute("INSERT INTO drawers (id, drawer_name) VALUES (1, 'Tireur')");
        for (const char* serial : {"LC-1", "LC-2", "LC-3"})
            file.execute("INSERT INTO drafts (serial, payee_id, drawer_id, amount) VALUES (?, 1, 1, 10)",
                         {std::string(serial)});
    }

    testing::CleanPgEnvironment env;
    testing::PgScratchSchema schema;
    std::string url = schema.register_url();
    std::vector<testing::FakeDialogs::Shown> start_boxes;
};

TEST_F(ServerStartupTest, TheCommandLineOrTheSettingsNameTheServerAndNoFileIsMade)
{
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--register", url}, R"({"lang": "en"})"},
        {{}, R"({"lang": "en", "register": ")" + url + R"("})"},
    };
    for (const auto& [args, settings] : cases) {
        SCOPED_TRACE(settings);
        dir.write("bank_draft_config.json", settings);
        quit_when_running();
        EXPECT_EQ(run_startup(args, options()), 0);
        EXPECT_TRUE(start_boxes.empty()) << ss(start_boxes.empty() ? QString() : start_boxes[0].text);
        EXPECT_EQ(DB_PATH, url);
        EXPECT_TRUE(shown_title.contains(qs(t("title_server_register", {{"database", testing::pg_lab().dbname},
                                                                        {"server", testing::pg_lab().socket_dir}}))))
            << ss(shown_title);
        EXPECT_FALSE(fs::exists(dir.file("bank_drafts.db")));
        EXPECT_FALSE(fs::exists(dir.file("bank_drafts.db.checked"))) << "a server's register is no file to note";
        Connection conn(url);
        EXPECT_EQ(pg_schema_step(*conn.server()), PG_SCHEMA_STEP);
    }
}

// The server is asked before anything is written: a data folder that was not
// there is not made, and the settings file is left byte for byte.
TEST_F(ServerStartupTest, AServerThatCannotBeReachedIsNamedAndNothingIsTouched)
{
    const std::string nowhere = "postgresql://clerk@127.0.0.1:9/register?connect_timeout=5";
    const std::string settings = R"({"lang": "en", "register": ")" + nowhere + R"("})";
    const std::string fresh = dir.file("fresh");
    struct Case {
        std::vector<std::string> args;
        std::string folder;
    };
    dir.write("bank_draft_config.json", settings);
    const Case cases[] = {{{"--data-dir", fresh, "--register", nowhere}, fresh}, {{}, dir.path()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        boxes->shown.clear();
        const auto before = folder_names(c.folder);
        EXPECT_EQ(run_startup(c.args, options()), 1);
        ASSERT_EQ(boxes->shown.size(), 1u);
        EXPECT_EQ(boxes->shown[0].kind, "error");
        EXPECT_TRUE(boxes->shown[0].text.contains("127.0.0.1:9")) << ss(boxes->shown[0].text);
        EXPECT_EQ(folder_names(c.folder), before);
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<MainWindow*>(w) && w->isVisible());
    }
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(dir.read("bank_draft_config.json"), settings);
}

TEST_F(ServerStartupTest, APasswordInTheSettingsFileIsRefusedWithoutUsingIt)
{
    const std::string settings = R"({"lang": "en", "register": "postgresql://clerk:s3cret@127.0.0.1:9/register"})";
    dir.write("bank_draft_config.json", settings);
    EXPECT_EQ(run_startup({}, options()), 1);
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].text, qs(t("err_settings_url_password", {{"path", CONFIG_PATH}})));
    EXPECT_EQ(dir.read("bank_draft_config.json"), settings);
    EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"bank_draft_config.json"});
}

// Over the lab's port the server wants a password, and no password file
// gives one: the clerk is asked, told when it is refused, and may give up.
TEST_F(ServerStartupTest, TheServersPasswordIsAskedUntilTakenOrGivenUp)
{
    dir.write("bank_draft_config.json", R"({"lang": "en"})");
    const testing::PgLab& lab = testing::pg_lab();
    const std::string over_tcp = "postgresql://" + lab.user + "@" + lab.host + ":" + std::to_string(lab.port) + "/" +
                                 lab.dbname + "?options=-csearch_path%3D" + schema.name();

    boxes->password_answers = {QStringLiteral("not it"), std::nullopt};
    EXPECT_EQ(run_startup({"--register", over_tcp}, options()), 1);
    ASSERT_EQ(boxes->shown.size(), 2u);
    EXPECT_EQ(boxes->shown[0].kind, "password");
    EXPECT_TRUE(boxes->shown[0].text.contains(qs(register_shown(over_tcp))));
    EXPECT_TRUE(boxes->shown[0].text.contains(qs(lab.host + ":" + std::to_string(lab.port))));
    EXPECT_FALSE(boxes->shown[0].text.contains(qs(t("pg_password_refused"))));
    EXPECT_TRUE(boxes->shown[1].text.startsWith(qs(t("pg_password_refused"))));
    EXPECT_EQ(kept_pg_password(), "") << "a password given up is forgotten";
    EXPECT_FALSE(fs::exists(dir.file("bank_drafts.db")));

    start_boxes.clear();
    boxes->password_answers = {QStringLiteral("not it"), qs(lab.password())};
    quit_when_running();
    EXPECT_EQ(run_startup({"--register", over_tcp}, options()), 0);
    ASSERT_EQ(start_boxes.size(), 2u);
    EXPECT_EQ(start_boxes[1].kind, "password");
    EXPECT_FALSE(shown_title.isEmpty());
    EXPECT_FALSE(shown_title.contains(qs(lab.password())));
    EXPECT_EQ(dir.read("bank_draft_config.json").find(lab.password()), std::string::npos);
    Connection conn(over_tcp);
    EXPECT_EQ(pg_schema_step(*conn.server()), PG_SCHEMA_STEP);
}

TEST_F(ServerStartupTest, AMovedRegisterIsOpenedOnTheServerThenAndAtTheNextStart)
{
    make_file_register();
    dir.write("bank_draft_config.json", R"({"lang": "en"})");
    const std::string file_before = dir.read("bank_drafts.db");

    quit_when_window_shown();
    EXPECT_EQ(run_startup({"--move-register-to", url}, options()), 0);
    ASSERT_EQ(start_boxes.size(), 1u);
    EXPECT_EQ(boxes->shown[0].kind, "information");
    EXPECT_EQ(boxes->shown[0].text, (qs(t("move_done", {{"register", register_shown(url)},
                                                        {"drafts", std::int64_t{3}},
                                                        {"payees", std::int64_t{1}},
                                                        {"drawers", std::int64_t{1}},
                                                        {"path", dir.file("bank_drafts.db")}}))))
        << ss(boxes->shown[0].text);
    EXPECT_TRUE(shown_title.contains(qs(testing::pg_lab().socket_dir))) << ss(shown_title);
    EXPECT_EQ(server_drafts(), 3);
    EXPECT_EQ(dir.read("bank_drafts.db"), file_before) << "the file is only read";
    EXPECT_NE(dir.read("bank_draft_config.json").find(R"("register": ")" + url + R"(")"), std::string::npos);

    // The next start finds the server in the settings.
    start_boxes.clear();
    shown_title.clear();
    quit_when_running();
    EXPECT_EQ(run_startup({}, options()), 0);
    // Over the socket no password is wanted: nothing is asked.
    for (const auto& box : start_boxes)
        EXPECT_NE(box.kind, "password");
    EXPECT_EQ(DB_PATH, url);
    EXPECT_TRUE(shown_title.contains(qs(testing::pg_lab().socket_dir))) << ss(shown_title);
}

TEST_F(ServerStartupTest, AMoveThatFailsOpensTheFileAsItWasAndLeavesTheServerAsItWas)
{
    make_file_register();
    dir.write("bank_draft_config.json", R"({"lang": "en"})");
    {
        init_db(url);
        Connection conn(url);
        conn.execute("INSERT INTO payees (payee_name) VALUES ('already there')");
    }
    quit_when_window_shown();
    EXPECT_EQ(run_startup({"--move-register-to", url}, options()), 0);
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].kind, "error");
    EXPECT_TRUE(boxes->shown[0].text.contains(qs(t("err_pg_move_not_empty", {{"table", "payees"}}))))
        << ss(boxes->shown[0].text);
    EXPECT_EQ(DB_PATH, dir.file("bank_drafts.db"));
    EXPECT_FALSE(shown_title.contains(qs(testing::pg_lab().socket_dir))) << ss(shown_title);
    EXPECT_EQ(server_drafts(), 0);
    EXPECT_EQ(dir.read("bank_draft_config.json").find("register"), std::string::npos);
    Connection file(dir.file("bank_drafts.db"));
    EXPECT_EQ(value_number(file.query("SELECT count(*) FROM drafts").at(0).at(0)), 3);
}

}  // namespace
}  // namespace bank_draft
