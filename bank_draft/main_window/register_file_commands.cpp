// Back up, restore and move the register from the File menu: a register
// file, or a register on a server.
#include "bank_draft_app.h"

#include "app_paths.h"
#include "errors.h"
#include "main_window.h"
#include "register_move.h"
#include "register_url.h"
#include "register_work.h"
#include "server_login.h"
#include "settings.h"
#include "store/database.h"
#include "store/search_index.h"
#include "store/pg_register_backup.h"
#include "store/pg_register_move.h"
#include "store/register_backup.h"
#include "translations.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"
#include "widgets/settings_save.h"

#include <filesystem>

namespace bank_draft {

namespace {

// Where the file dialogs of backup and restore start: the folder of the last
// backup while it is still there, else the application directory.
std::string backup_folder()
{
    // With the error code passed in, an unreachable or invalid folder makes is_directory return
    // false instead of throwing, so the dialog still opens, at APP_DIR.
    std::error_code ec;
    if (LAST_BACKUP_DIR && std::filesystem::is_directory(fs_path(*LAST_BACKUP_DIR), ec))
        return *LAST_BACKUP_DIR;
    return APP_DIR;
}

// The whole server register read into a new file, on a worker.
void back_up_server(QWidget* parent, const std::string& target)
{
    // Capturing target by reference holds because run_register_work returns only after the worker
    // has ended. DB_PATH is copied into the lambda on the calling thread, and the connection is
    // opened, used and closed on the worker. Whatever the worker throws arrives here again and is
    // wrapped in an Error that names the target file.
    try {
        run_register_work(parent, qs(t("backup_title")),
                          qs(t("backup_server_progress", {{"register", register_shown(DB_PATH)}})),
                          [&target, location = DB_PATH](const WorkProgress& progress) {
                              Connection conn(location);
                              back_up_server_register(*conn.server(), target, progress);
                          });
    } catch (const std::exception& e) {
        throw Error(t("err_backup_failed", {{"path", target}, {"reason", std::string(e.what())}}));
    }
}

// Spaces pasted around the address go here, so the checks and the move all see the same text.
std::string typed_url(const QString& text) { return ss(text.trimmed()); }

}  // namespace

void BankDraftApp::back_up_register()
{
    const QString path = dialogs().save_file_name(
        window_, qs(t("backup_title")), qs(path_in(backup_folder(), default_backup_name())), {qs(t("backup_filter"))});
    if (path.isEmpty())
        return;
    // Both branches report failure by throwing, so the lines below run only for a finished backup:
    // a failed one neither changes the remembered folder nor shows the done message.
    if (is_server_register(DB_PATH))
        back_up_server(window_, ss(path));
    else
        back_up_register_to(DB_PATH, ss(path));
    // The next backup or restore dialog starts in this folder. The result of the save is ignored,
    // since the backup itself is already written.
    LAST_BACKUP_DIR = utf8_of(fs_path(ss(path)).parent_path());
    save_settings_or_tell(window_);
    dialogs().information(window_, qs(t("backup_title")), qs(t("backup_done", {{"path", ss(path)}})));
}

void BankDraftApp::restore_register()
{
    const QString path =
        dialogs().open_file_name(window_, qs(t("restore_title")), qs(backup_folder()), {qs(t("backup_filter"))});
    if (path.isEmpty())
        return;
    if (is_server_register(DB_PATH)) {
        const std::string shown = register_shown(DB_PATH);
        // What the other clerks would lose is said before anything is done.
        PgRegisterFill fill;
        {
            // The inner block closes this connection before the question is asked, so none is held
            // open while the dialog waits for an answer.
            Connection conn(DB_PATH);
            fill = pg_register_fill(*conn.server());
        }
        // The fill read above decides both the wording and the replace flag below. A register that
        // isn't empty and holds 12 drafts gives the question with n = 12 and replace = true; an
        // empty one gives the plain question and replace = false.
        const std::string question = fill.empty ? t("confirm_restore_server", {{"path", ss(path)}, {"register", shown}})
                                                : t("confirm_restore_server_replace",
                                                    {{"path", ss(path)}, {"register", shown}, {"n", fill.drafts}});
        if (!dialogs().ask_yes_no(window_, qs(t("restore_title")), qs(question)))
            return;
        // The path and DB_PATH are copied into the worker's lambda. The index is refreshed after
        // the restore on the same connection, as it has to cover the restored rows. A throw from
        // either step leaves this method before the window is refreshed or success is reported.
        run_register_work(window_, qs(t("restore_title")), qs(t("restore_server_progress", {{"register", shown}})),
                          [source = ss(path), location = DB_PATH, replace = !fill.empty](const WorkProgress& progress) {
                              Connection conn(location);
                              restore_server_register_from(source, *conn.server(), replace, progress);
                              refresh_search_index(conn);  // while the progress window is up
                          });
        _refresh_all();
        dialogs().information(window_, qs(t("restore_title")),
                              qs(t("restore_server_done", {{"path", ss(path)}, {"register", shown}})));
        return;
    }
    if (!dialogs().ask_yes_no(window_, qs(t("restore_title")), qs(t("confirm_restore", {{"path", ss(path)}}))))
        return;
    // The result carries what the closing message needs: kept, and the names in left_out, which
    // add a second paragraph only when there are some.
    const RestoreResult restored = restore_register_from(DB_PATH, ss(path));
    _refresh_all();
    std::string text = t("restore_done", {{"path", ss(path)}, {"kept", restored.kept}});
    if (!restored.left_out.empty()) {
        std::string names;
        // The separator goes before each name but the first: "a" and "b" become "a, b".
        for (const auto& n : restored.left_out)
            names += (names.empty() ? "" : ", ") + n;
        text += "\n\n" + t("restore_left_out", {{"names", names}});
    }
    dialogs().information(window_, qs(t("restore_title")), qs(text));
}

void BankDraftApp::move_register()
{
    if (is_server_register(DB_PATH)) {
        dialogs().information(window_, qs(t("move_title")),
                              qs(t("move_already_on_server", {{"register", register_shown(DB_PATH)}})));
        return;
    }
    const std::optional<QString> answer =
        dialogs().ask_text(window_, qs(t("move_title")), qs(t("move_ask_url")), QStringLiteral("postgresql://"));
    // No value means the dialog was cancelled, which ends quietly. An answer that isn't a register
    // address, even an empty one, goes on to the warning below.
    if (!answer)
        return;
    const std::string url = typed_url(*answer);
    if (!is_register_url(url)) {
        dialogs().warning(window_, qs(t("move_title")), qs(t("move_not_url")));
        return;
    }
    // Said without the address: it holds the password.
    if (url_holds_password(url)) {
        dialogs().warning(window_, qs(t("move_title")), qs(t("move_url_password")));
        return;
    }
    if (!dialogs().ask_yes_no(window_, qs(t("move_title")),
                              qs(t("confirm_move", {{"path", DB_PATH}, {"register", register_shown(url)}}))))
        return;
    // False means the clerk cancelled at the password, and a failed move throws. Either way the
    // window stays open on the register file.
    if (!move_register_file(window_, DB_PATH, url))
        return;
    // The window and everything it keeps open are made again over the server.
    _on_close();
    // Called last, when DB_PATH already names the server, and only if a handler is set.
    if (reopen_register)
        reopen_register();
}

}  // namespace bank_draft
