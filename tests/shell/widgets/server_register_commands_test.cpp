// Back Up, Restore and Move Register to Server on a register kept on the
// lab's server, driven from the File menu.
#include "main_window_fixture.h"

#include "main_window/server_login.h"

#include "store/pg_pool.h"
#include "support/pg_lab.h"
#include "support/report_loads.h"

#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>

namespace bank_draft::testing {
namespace {

class ServerRegisterCommandsTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        MainWindowTest::TearDown();
        close_idle_pg_connections();
    }

    void on_server() { DB_PATH = url; }

    std::int64_t drafts_in(const std::string& location)
    {
        Connection conn(location);
        return value_number(conn.query("SELECT count(*) FROM drafts").at(0).at(0));
    }
    std::vector<std::string> serials_in(const std::string& location)
    {
        Connection conn(location);
        std::vector<std::string> out;
        for (const Row& row : conn.query("SELECT serial FROM drafts ORDER BY serial"))
            out.push_back(value_text(row.at(0)));
        return out;
    }

    // A backup file of one draft, as an earlier Back Up wrote it.
    std::string backup_file()
    {
        const std::string path = dir.file("monday.db");
        const std::string location = DB_PATH;
        DB_PATH = path;
        add_draft("FILE-1", "From the file", 75);
        DB_PATH = location;
        return path;
    }

    // A box whose text begins with `text` was shown.
    bool told(const QString& text) const
    {
        return std::any_of(fake->shown.begin(), fake->shown.end(),
                           [&](const FakeDialogs::Shown& s) { return s.text.startsWith(text); });
    }

    void trigger(const char* key)
    {
        menu_entry(ui().menu("menu_file"), key)->trigger();
        process_events();
    }

    CleanPgEnvironment env;
    PgScratchSchema schema;
    std::string url = schema.register_url();
};

TEST_F(ServerRegisterCommandsTest, BackUpWritesARegisterFileTheProgramOpensAsItsOwn)
{
    on_server();
    add_draft("SRV-1", "Server payee", 100);
    add_draft("SRV-2", "Server payee", 200);
    start();
    const std::string target = dir.file("saved.db");
    fake->file_answers = {qs(target)};
    trigger("menu_backup");
    ASSERT_FALSE(fake->shown.empty());
    EXPECT_EQ(fake->shown.back().kind, "information") << ss(fake->shown.back().text);
    EXPECT_EQ(fake->shown.back().text, qs(t("backup_done", {{"path", target}})));
    init_db(target);
    EXPECT_EQ(serials_in(target), (std::vector<std::string>{"SRV-1", "SRV-2"}));
    EXPECT_EQ(config()["last_backup_dir"], dir.path());
}

// The clerks share the register: replacing what it holds is asked first and
// says how much; a No leaves it, a Yes replaces it whole.
TEST_F(ServerRegisterCommandsTest, RestoreIsAskedFirstAndReplacesOnlyWhenAgreed)
{
    on_server();
    const std::string backup = backup_file();
    add_draft("SRV-1", "Server payee", 100);
    add_draft("SRV-2", "Server payee", 200);
    start();

    fake->file_answers = {qs(backup)};
    fake->yes_no_answers = {false};
    fake->shown.clear();
    trigger("menu_restore");
    EXPECT_TRUE(told(qs(t("confirm_restore_server_replace",
                          {{"path", backup}, {"register", register_shown(url)}, {"n", std::int64_t{2}}}))));
    EXPECT_EQ(serials_in(url), (std::vector<std::string>{"SRV-1", "SRV-2"}));

    fake->file_answers = {qs(backup)};
    fake->yes_no_answers = {true};
    fake->shown.clear();
    trigger("menu_restore");
    EXPECT_TRUE(told(qs(t("restore_server_done", {{"path", backup}, {"register", register_shown(url)}}))));
    EXPECT_EQ(serials_in(url), (std::vector<std::string>{"FILE-1"}));

    // A file that is no register: refused, the server as it was.
    dir.write("notes.db", "not a register");
    fake->file_answers = {qs(dir.file("notes.db"))};
    fake->yes_no_answers = {true};
    fake->shown.clear();
    trigger("menu_restore");
    EXPECT_TRUE(
        told(qs(t("err_pg_restore_source", {{"path", dir.file("notes.db")}, {"reason", ""}})).section('\n', 0, 0)));
    EXPECT_EQ(serials_in(url), (std::vector<std::string>{"FILE-1"}));
}

TEST_F(ServerRegisterCommandsTest, AnEmptyServerRegisterIsAskedWithoutACount)
{
    on_server();
    const std::string backup = backup_file();
    start();
    fake->file_answers = {qs(backup)};
    trigger("menu_restore");
    const auto question = std::find_if(fake->shown.begin(), fake->shown.end(),
                                       [](const FakeDialogs::Shown& s) { return s.kind == "question"; });
    ASSERT_NE(question, fake->shown.end());
    EXPECT_EQ(question->text, qs(t("confirm_restore_server", {{"path", backup}, {"register", register_shown(url)}})));
    EXPECT_EQ(serials_in(url), (std::vector<std::string>{"FILE-1"}));
}

TEST_F(ServerRegisterCommandsTest, MoveCopiesTheFileThenReopensOnTheServer)
{
    add_draft("F-1", "Payee", 10);
    add_draft("F-2", "Payee", 20);
    const std::string file = DB_PATH;
    start();
    bool reopened = false;
    app->reopen_register = [&] { reopened = true; };
    fake->text_answers = {qs("  " + url + " ")};
    trigger("menu_move_register");
    EXPECT_EQ(fake->last_initial, QStringLiteral("postgresql://"));
    ASSERT_GE(fake->shown.size(), 3u);
    EXPECT_EQ(fake->shown[1].kind, "question");
    EXPECT_EQ(fake->shown[1].text, qs(t("confirm_move", {{"path", file}, {"register", register_shown(url)}})));
    EXPECT_EQ(fake->shown.back().kind, "information") << ss(fake->shown.back().text);
    EXPECT_TRUE(reopened);
    EXPECT_EQ(DB_PATH, url);
    EXPECT_EQ(config()["register"], url);
    EXPECT_EQ(serials_in(url), (std::vector<std::string>{"F-1", "F-2"}));
    EXPECT_EQ(serials_in(file), (std::vector<std::string>{"F-1", "F-2"})) << "the file stays as it was";

    // Asked again on the server, it says where the register is.
    fake->shown.clear();
    trigger("menu_move_register");
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].text, qs(t("move_already_on_server", {{"register", register_shown(url)}})));
}

// Nothing is moved without a server's address the settings may keep; the
// address holding a password is not repeated.
TEST_F(ServerRegisterCommandsTest, MoveRefusesWhatIsNotAnAddressToKeep)
{
    add_draft("F-1", "Payee", 10);
    const std::string file = DB_PATH;
    start();
    bool reopened = false;
    app->reopen_register = [&] { reopened = true; };
    struct Case {
        std::optional<QString> typed;
        const char* told;  // the warning, or none
        bool asked = false;
    };
    const Case cases[] = {
        {std::nullopt, nullptr},
        {QStringLiteral("/srv/registers/bank_drafts.db"), "move_not_url"},
        {QStringLiteral("postgresql://clerk:s3cret@db.example/register"), "move_url_password"},
        {qs(url), nullptr, true},  // the clerk answers No
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ss(c.typed.value_or("(cancelled)")));
        fake->shown.clear();
        fake->text_answers = {c.typed};
        fake->yes_no_answers = {false};
        trigger("menu_move_register");
        ASSERT_FALSE(fake->shown.empty());
        if (c.told) {
            ASSERT_EQ(fake->shown.size(), 2u);
            EXPECT_EQ(fake->shown[1].kind, "warning");
            EXPECT_EQ(fake->shown[1].text, qs(t(c.told)));
        } else {
            EXPECT_EQ(fake->shown.size(), c.asked ? 2u : 1u);
        }
        EXPECT_EQ(DB_PATH, file);
        EXPECT_FALSE(reopened);
        EXPECT_FALSE(config_exists() && config().contains("register"));
    }
    init_db(url);
    EXPECT_EQ(drafts_in(url), 0);
}

// The window on a server register, and the password question as Qt draws it.
TEST_F(ServerRegisterCommandsTest, WhatTheClerkSees)
{
    on_server();
    add_draft("SRV-1", "Soci\u00e9t\u00e9 G\u00e9n\u00e9rale", 1250.5);

    // Asked as at start, before there is a window: Qt's own dialog.
    set_dialogs(nullptr);
    QString asked;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QInputDialog*>(w); box && box->isVisible()) {
                asked = box->labelText();
                EXPECT_EQ(box->textEchoMode(), QLineEdit::Password);
                box->grab().save(QStringLiteral("/tmp/server_password.png"));
                poll.stop();
                box->reject();
                return;
            }
    });
    poll.start(20);
    const std::optional<QString> typed = dialogs().ask_password(
        nullptr, qs(t("pg_password_title")), qs(t("pg_password_ask", {{"register", register_shown(url)}})));
    fake = install_fake_dialogs();
    EXPECT_FALSE(typed);
    EXPECT_TRUE(asked.contains(qs(register_shown(url)))) << ss(asked);

    start();
    EXPECT_TRUE(window->windowTitle().contains(qs(pg_lab().socket_dir))) << ss(window->windowTitle());
    window->grab().save(QStringLiteral("/tmp/server_register_window.png"));
}

}  // namespace
}  // namespace bank_draft::testing
