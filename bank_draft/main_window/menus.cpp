#include "bank_draft_app.h"

#include "app_paths.h"
#include "main_window.h"
#include "settings.h"
#include "translations.h"
#include "ui_text.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <filesystem>
#include <map>

namespace bank_draft {
namespace {

// The accelerator label after a tab is only shown: the keys are bound by the
// shortcut filter, after the focused widget's own handling.
QString entry_text(const char* key, const char* accelerator, QString& taken)
{
    QString text = with_mnemonic(qs(t(key)), taken);
    if (accelerator)
        text += QLatin1Char('\t') + QLatin1String(accelerator);
    return text;
}

bool is_file(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(fs_path(path), ec);
}

// No catalogue text says that the desktop could not open the page.
QString help_open_failed_text(const std::string& path)
{
    const char* text = LANG == "fr" ? "Impossible d'ouvrir la page d'aide :\n{path}\nOuvrez-la avec un navigateur web."
                                    : "Could not open the help page:\n{path}\nOpen it with a web browser.";
    return qs(text).replace(QStringLiteral("{path}"), qs(path));
}

}  // namespace

void BankDraftApp::build_menubar()
{
    auto* bar = new QMenuBar(window_);
    QObject* ctx = ctx_.get();
    QString bar_taken;
    std::map<QMenu*, QString> taken;  // mnemonic letters by menu
    auto menu = [&](const char* key) {
        QMenu* m = bar->addMenu(with_mnemonic(qs(t(key)), bar_taken));
        m->setObjectName(QString::fromLatin1(key));
        return m;
    };
    auto entry = [&](QMenu* m, const char* key, const char* accelerator, void (BankDraftApp::*command)()) {
        QAction* action = m->addAction(entry_text(key, accelerator, taken[m]));
        action->setObjectName(QString::fromLatin1(key));
        QObject::connect(action, &QAction::triggered, ctx,
                         [this, command] { _run([this, command] { (this->*command)(); }); });
        return action;
    };

    QMenu* file = menu("menu_file");
    entry(file, "menu_new", "Ctrl+N", &BankDraftApp::new_draft);
    entry(file, "menu_edit", "Ctrl+E", &BankDraftApp::edit_draft);
    entry(file, "menu_delete", "Del", &BankDraftApp::delete_draft);
    file->addSeparator();
    entry(file, "menu_manage_payees", nullptr, &BankDraftApp::open_payee_manager);
    entry(file, "menu_manage_drawers", nullptr, &BankDraftApp::open_drawer_manager);
    entry(file, "menu_edit_layout", nullptr, &BankDraftApp::edit_layout);
    file->addSeparator();
    entry(file, "menu_print", "Ctrl+P", &BankDraftApp::print_draft);
    entry(file, "menu_export", nullptr, &BankDraftApp::export_csv);
    entry(file, "menu_export_xlsx", nullptr, &BankDraftApp::export_spreadsheet);
    file->addSeparator();
    entry(file, "menu_calibration_page", nullptr, &BankDraftApp::print_calibration_page);
    entry(file, "menu_calibrate", nullptr, &BankDraftApp::calibrate_printer);
    file->addSeparator();
    entry(file, "menu_backup", nullptr, &BankDraftApp::back_up_register);
    entry(file, "menu_restore", nullptr, &BankDraftApp::restore_register);
    file->addSeparator();
    entry(file, "menu_exit", nullptr, &BankDraftApp::_exit);

    QMenu* help = menu("menu_help");
    entry(help, "menu_help_contents", nullptr, &BankDraftApp::_open_help);
    entry(help, "menu_about", nullptr, &BankDraftApp::_show_about);

    // The window deletes the menu bar it replaces.
    window_->setMenuBar(bar);
}

void BankDraftApp::_open_help()
{
    std::string path = path_in(APP_DIR, LANG == "fr" ? "help_fr.html" : "help.html");
    if (!is_file(path))
        path = path_in(APP_DIR, "help.html");
    if (!is_file(path)) {
        dialogs().warning(window_, qs(t("err_title")), qs(t("err_help_not_found")));
        return;
    }
    if (!dialogs().open_document(qs(path)))
        dialogs().warning(window_, qs(t("err_title")), help_open_failed_text(path));
}

void BankDraftApp::_show_about()
{
    std::string text = t("about_msg") + "\n" + t("about_build", {{"n", std::int64_t{BUILD_NO}}}) + "\n\n" +
                       t("about_licence");
    if (const std::string url = VELMORA_SOURCE_URL; !url.empty())
        text += "\n" + t("about_source", {{"url", url}});
    dialogs().information(window_, qs(t("about_title")), qs(text));
}

}  // namespace bank_draft
