#include "app_paths.h"
#include "command_line.h"
#include "data_dir.h"
#include "errors.h"
#include "main_window/bank_draft_app.h"
#include "main_window/main_window.h"
#include "main_window/register_move.h"
#include "main_window/server_login.h"
#include "printing/widgets/registration_mode.h"
#include "records/widgets/drafts_tab.h"
#include "register_url.h"
#include "render/temp_file.h"
#include "settings.h"
#include "single_instance.h"
#include "startup.h"
#include "store/database.h"
#include "store/pg_pool.h"
#include "store/schema.h"
#include "store/staging_file.h"
#include "translations.h"
#include "user_environment.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QLabel>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace bank_draft {
namespace {

// No catalogue text covers a failed start; the two languages are spelled here.
QString start_failure(const std::string& reason, bool database)
{
    const bool fr = LANG == "fr";
    std::string text;
    if (database)
        text = (fr ? "Impossible d'ouvrir la base de donnees :\n" : "The database could not be opened:\n") + DB_PATH +
               "\n\n" + reason;
    else
        text = (fr ? "L'application n'a pas pu demarrer.\n\n" : "The application could not start.\n\n") + reason;
    return qs(text);
}

// Help, version or a wrong command line: said on the terminal, and the end.
std::optional<int> answered_on_terminal(const CommandLine& line)
{
    const std::optional<TerminalAnswer> answer = terminal_answer(line);
    if (!answer)
        return std::nullopt;
    (answer->to_error_stream ? std::cerr : std::cout) << answer->text << std::flush;
    return answer->status;
}

// What init_db reports while it builds the search index of an earlier
// register: after half a second a modal bar, without Cancel (the migration
// is one transaction, whole or not at all), repainted while it works.
MigrationProgress migration_progress()
{
    struct Shown {
        QElapsedTimer since_start;
        QElapsedTimer since_paint;
        std::unique_ptr<QProgressDialog> dialog;
    };
    auto shown = std::make_shared<Shown>();
    shown->since_start.start();
    return [shown](std::int64_t done, std::int64_t total) {
        constexpr int kSteps = 1000;
        if (!shown->dialog) {
            if (shown->since_start.elapsed() < 500)
                return;
            shown->dialog = std::make_unique<QProgressDialog>(qs(t("migrate_progress_text")), QString(), 0, kSteps);
            shown->dialog->setWindowTitle(qs(t("migrate_progress_title")));
            shown->dialog->setObjectName(QStringLiteral("migration_progress"));
            shown->dialog->setWindowModality(Qt::ApplicationModal);
            shown->dialog->setCancelButton(nullptr);
            shown->dialog->setMinimumDuration(0);
            shown->dialog->setAutoClose(false);
            shown->dialog->show();
            shown->since_paint.start();
        }
        shown->dialog->setValue(static_cast<int>(done * kSteps / std::max<std::int64_t>(total, 1)));
        if (shown->since_paint.elapsed() >= 50) {
            QCoreApplication::processEvents();
            shown->since_paint.restart();
        }
    };
}

bool same_folder(const std::string& a, const std::string& b)
{
    std::error_code ec;
    return std::filesystem::equivalent(fs_path(a), fs_path(b), ec);
}

// The "unfinished copies removed" notice goes before the status bar's text,
// and before the list's count, which arrives later and takes the bar.
void tell_unfinished(MainWindow& window, std::size_t removed)
{
    auto* status = window.findChild<QLabel*>(QStringLiteral("status"));
    if (!status)
        return;
    const QString notice = qs(t("status_unfinished_removed", {{"n", std::to_string(removed)}}));
    status->setText(notice + QStringLiteral("  |  ") + status->text());
    if (auto* drafts = window.findChild<DraftsTab*>(QStringLiteral("drafts_tab"))) {
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = QObject::connect(drafts, &DraftsTab::filled, status, [status, notice, once] {
            QObject::disconnect(*once);
            if (!status->text().startsWith(notice))
                status->setText(notice + QStringLiteral("  |  ") + status->text());
        });
    }
}

}  // namespace

int run_startup(const std::vector<std::string>& args, const StartupOptions& options)
{
#if defined(__GLIBC__)
    // The queries run on several short-lived worker threads; glibc gives each
    // new thread a heap of its own, up to eight per core, and keeps what was
    // freed in each. Two are enough for a few workers: with a register of
    // 100,000 drafts the process then peaks a fifth lower (74 to 60 MB), for a
    // few milliseconds more on a totals tab.
    mallopt(M_ARENA_MAX, 2);
#endif
    const CommandLine line = parse_command_line(args);
    if (const std::optional<int> status = answered_on_terminal(line))
        return *status;

    const std::string shipped_dir = shipped_files_dir(options.app_dir);
    DataDirInputs where{options.app_dir, false, !same_folder(shipped_dir, options.app_dir), line.data_dir,
                        options.data_dir_variable, options.user_data_home};
    // A system install's folder is never written to, not even by root.
    where.program_dir_writable = !where.installed && folder_writable(options.app_dir);
    std::string data_dir;
    try {
        data_dir = choose_data_dir(where).dir;
    } catch (const Error& e) {
        init_paths(options.app_dir, shipped_dir);
        reset_settings();
        dialogs().error(nullptr, qs(t("err_title")), start_failure(e.what(), false));
        return 1;
    }
    init_paths(data_dir, shipped_dir);
    reset_settings();
    set_temp_file_owner(app_dir_key(APP_DIR));
    DEBUG_MODE = line.debug;
    // Registration runs beside an open window: no single-instance guard. It
    // only reads the settings, so it makes no data folder.
    if (line.course == CommandLine::Course::add_format)
        return run_registration_mode();

    // Before any settings or database access: a refused second instance
    // touches neither.
    auto guard = acquire_instance_guard(instance_guard_name(APP_DIR));
    if (guard->state() == InstanceGuard::State::already_running) {
        dialogs().information(nullptr, "Velmora", "Application is already running.");
        return 0;
    }

    // The settings name the register, which may be on a server; reading them
    // writes nothing. They are read again once the data folder is ready,
    // whose sample layout they may name.
    load_config();
    if (line.register_url)
        DB_PATH = *line.register_url;
    else if (REGISTER_URL && !line.move_to)
        DB_PATH = *REGISTER_URL;
    const bool on_server = is_server_register(DB_PATH);
    if (on_server) {
        // The settings file's own address: the command line refuses one
        // holding a password before it gets here.
        if (url_holds_password(DB_PATH)) {
            DB_PATH = url_without_password(DB_PATH);
            dialogs().error(nullptr, qs(t("err_title")), qs(t("err_settings_url_password", {{"path", CONFIG_PATH}})));
            return 1;
        }
        // Reached, and its schema brought up to date, before anything is
        // written here: a server that cannot be had leaves no trace.
        try {
            if (!open_with_password(nullptr, DB_PATH, [] { init_db(DB_PATH); }))
                return 1;
        } catch (const std::exception& e) {
            dialogs().error(nullptr, qs(t("err_title")), start_failure(e.what(), true));
            return 1;
        }
    }

    // Only the holder of the guard may take away what a killed run left.
    std::vector<std::string> unfinished;
    try {
        prepare_data_dir(APP_DIR, SHIPPED_DIR, !on_server);
    } catch (const Error& e) {
        dialogs().error(nullptr, qs(t("err_title")), start_failure(e.what(), false));
        return 1;
    }
    if (guard->state() == InstanceGuard::State::acquired) {
        sweep_temp_files();
        if (!on_server)
            unfinished = remove_unfinished_copies(DB_PATH);
    }

    std::error_code ec;
    if (std::filesystem::is_regular_file(fs_path(ICON_PATH), ec))
        QApplication::setWindowIcon(QIcon(qs(ICON_PATH)));

    // The settings are read and the database opened or migrated before the
    // controller shows the window; if any of it fails nothing is shown, the
    // database file is left as it was, and the user is told why.
    const std::string location = DB_PATH;
    try {
        reset_settings();
        load_config();
        DB_PATH = location;
        // A server's register was opened above; a file is checked here.
        if (!on_server)
            init_db(DB_PATH, migration_progress());
    } catch (const DbError& e) {
        dialogs().error(nullptr, qs(t("err_title")), start_failure(e.what(), true));
        return 1;
    } catch (const std::exception& e) {
        dialogs().error(nullptr, qs(t("err_title")), start_failure(e.what(), false));
        return 1;
    }
    // The file is sound and current: it goes to the server before the window
    // opens, on the server. A move that fails leaves both as they were, and
    // the window opens on the file.
    if (line.move_to) {
        try {
            move_register_file(nullptr, DB_PATH, *line.move_to);
        } catch (const std::exception& e) {
            dialogs().error(nullptr, qs(t("err_title")), qs(e.what()));
        }
    }

    int status = 0;
    bool first = true;
    do {
        auto window = std::make_unique<MainWindow>();
        std::unique_ptr<BankDraftApp> controller;
        try {
            controller = std::make_unique<BankDraftApp>(window.get());
        } catch (const DbError& e) {
            window->hide();
            dialogs().error(nullptr, qs(t("err_title")), start_failure(e.what(), true));
            return 1;
        } catch (const std::exception& e) {
            window->hide();
            dialogs().error(nullptr, qs(t("err_title")), start_failure(e.what(), false));
            return 1;
        }
        // The register moved to a server: the window is made again over it,
        // once this command has returned to the event loop.
        controller->reopen_register = [] {
            QTimer::singleShot(0, [] { QCoreApplication::exit(REOPEN_REGISTER_STATUS); });
        };
        // Said once: the files are gone at the next start. What the window
        // wrote there (a missing layout) stays after it.
        if (first && !unfinished.empty())
            tell_unfinished(*window, unfinished.size());
        first = false;
        status = QApplication::exec();
        controller.reset();
    } while (status == REOPEN_REGISTER_STATUS);
    // The next start finds the register as this run left it and need not
    // read all of it again; a run that ends otherwise notes nothing. A
    // server's register is no file to note.
    if (!is_server_register(DB_PATH)) {
        try {
            note_register_as_left(DB_PATH);
        } catch (const std::exception&) {
        }
    }
    close_idle_pg_connections();
    return status;
}

}  // namespace bank_draft

#ifndef VELMORA_NO_ENTRY
int main(int argc, char** argv)
{
    using namespace bank_draft;
    // Taken before QApplication removes the options it understands.
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help, version and a wrong option need no display: answered before Qt
    // starts, in the language of the user's locale.
    set_language(user_language());
    if (const std::optional<int> status = answered_on_terminal(parse_command_line(args)))
        return *status;
    QApplication app(argc, argv);
#ifdef VELMORA_APP_ID
    // Lets the desktop match the window with its desktop entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(VELMORA_APP_ID));
#endif
    return run_startup(args, {executable_dir(), environment_value(DATA_DIR_VARIABLE), user_data_home()});
}
#endif
