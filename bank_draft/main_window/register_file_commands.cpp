// Back up and restore the register from the File menu.
#include "bank_draft_app.h"

#include "app_paths.h"
#include "main_window.h"
#include "settings.h"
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
    // The error_code overload makes a folder that can't be examined count as absent instead of
    // throwing, so the file dialog still opens.
    std::error_code ec;
    if (LAST_BACKUP_DIR && std::filesystem::is_directory(fs_path(*LAST_BACKUP_DIR), ec))
        return *LAST_BACKUP_DIR;
    return APP_DIR;
}

}  // namespace

void BankDraftApp::back_up_register()
{
    const QString path = dialogs().save_file_name(window_, qs(t("backup_title")),
                                                  qs(path_in(backup_folder(), default_backup_name())),
                                                  {qs(t("backup_filter"))});
    // With no path chosen, nothing is written and the remembered folder stays as it was.
    if (path.isEmpty())
        return;
    back_up_register_to(DB_PATH, ss(path));
    // Set only after the backup call has returned, so an exception there leaves the old folder. A
    // backup to /data/b/x.db stores /data/b.
    LAST_BACKUP_DIR = utf8_of(fs_path(ss(path)).parent_path());
    // The result is not checked: the backup is written by now and is reported even if the settings
    // can't be saved.
    save_settings_or_tell(window_);
    dialogs().information(window_, qs(t("backup_title")), qs(t("backup_done", {{"path", ss(path)}})));
}

void BankDraftApp::restore_register()
{
    const QString path =
        dialogs().open_file_name(window_, qs(t("restore_title")), qs(backup_folder()), {qs(t("backup_filter"))});
    if (path.isEmpty())
        return;
    // The last point to back out: up to here the register has not been touched.
    if (!dialogs().ask_yes_no(window_, qs(t("restore_title")), qs(t("confirm_restore", {{"path", ss(path)}}))))
        return;
    const RestoreResult restored = restore_register_from(DB_PATH, ss(path));
    // Reload before the message box, so the window behind it already shows the restored register.
    _refresh_all();
    std::string text = t("restore_done", {{"path", ss(path)}, {"kept", restored.kept}});
    if (!restored.left_out.empty()) {
        std::string names;
        for (const auto& n : restored.left_out)
            names += (names.empty() ? "" : ", ") + n;
        text += "\n\n" + t("restore_left_out", {{"names", names}});
    }
    dialogs().information(window_, qs(t("restore_title")), qs(text));
}

}  // namespace bank_draft
