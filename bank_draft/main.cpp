#include "app_paths.h"
#include "errors.h"
#include "main_window/bank_draft_app.h"
#include "main_window/main_window.h"
#include "printing/widgets/registration_mode.h"
#include "render/temp_file.h"
#include "settings.h"
#include "single_instance.h"
#include "startup.h"
#include "store/schema.h"
#include "store/staging_file.h"
#include "translations.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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

}  // namespace

int run_startup(const std::vector<std::string>& args, const StartupOptions& options)
{
    init_paths(options.app_dir);
    reset_settings();
    set_temp_file_owner(app_dir_key(APP_DIR));
    DEBUG_MODE = debug_switch_present(args);
    // Registration runs beside an open window: no single-instance guard.
    if (add_format_switch_present(args))
        return run_registration_mode();

    // Before any settings or database access: a refused second instance
    // touches neither.
    auto guard = acquire_instance_guard(instance_guard_name(APP_DIR));
    if (guard->state() == InstanceGuard::State::already_running) {
        dialogs().information(nullptr, "Velmora", "Application is already running.");
        return 0;
    }
    // Only the holder of the guard may take away what a killed run left.
    std::vector<std::string> unfinished;
    if (guard->state() == InstanceGuard::State::acquired) {
        sweep_temp_files();
        unfinished = remove_unfinished_copies(DB_PATH);
    }

    std::error_code ec;
    if (std::filesystem::is_regular_file(fs_path(ICON_PATH), ec))
        QApplication::setWindowIcon(QIcon(qs(ICON_PATH)));

    // The settings are read and the database opened or migrated before the
    // controller shows the window; if any of it fails nothing is shown, the
    // database file is left as it was, and the user is told why.
    auto window = std::make_unique<MainWindow>();
    std::unique_ptr<BankDraftApp> controller;
    try {
        load_config();
        init_db(DB_PATH);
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
    // Said once: the files are gone at the next start. What the window
    // wrote there (a missing layout) stays after it.
    if (!unfinished.empty())
        if (auto* status = window->findChild<QLabel*>(QStringLiteral("status")))
            status->setText(qs(t("status_unfinished_removed", {{"n", std::to_string(unfinished.size())}})) +
                            QStringLiteral("  |  ") + status->text());
    int status = QApplication::exec();
    controller.reset();
    return status;
}

}  // namespace bank_draft

#ifndef VELMORA_NO_ENTRY
int main(int argc, char** argv)
{
    // Taken before QApplication removes the options it understands.
    std::vector<std::string> args(argv + 1, argv + argc);
    QApplication app(argc, argv);
    return bank_draft::run_startup(args, {bank_draft::executable_dir()});
}
#endif
