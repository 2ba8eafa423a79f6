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

namespace bank_draft {
namespace {

// The accelerator label after a tab is only shown: the keys are bound by the
// shortcut filter, after the focused widget's own handling.
QString entry_text(const char* key, const char* accelerator)
{
    QString text = mnemonic_free(qs(t(key)));
    if (accelerator)
        text += QLatin1Char('\t') + QLatin1String(accelerator);
    return text;
}

bool is_file(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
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
    auto* bar = new QMenuBar(root);
    QObject* ctx = _ctx.get();
    auto entry = [&](QMenu* menu, const char* key, const char* accelerator, void (BankDraftApp::*command)()) {
        QAction* action = menu->addAction(entry_text(key, accelerator));
        QObject::connect(action, &QAction::triggered, ctx,
                         [this, command] { _run([this, command] { (this->*command)(); }); });
        return action;
    };

    file_menu = bar->addMenu(mnemonic_free(qs(t("menu_file"))));
    entry(file_menu, "menu_new", "Ctrl+N", &BankDraftApp::new_draft);
    entry(file_menu, "menu_edit", "Ctrl+E", &BankDraftApp::edit_draft);
    entry(file_menu, "menu_delete", "Del", &BankDraftApp::delete_draft);
    file_menu->addSeparator();
    entry(file_menu, "menu_manage_payees", nullptr, &BankDraftApp::open_payee_manager);
    entry(file_menu, "menu_manage_drawers", nullptr, &BankDraftApp::open_drawer_manager);
    file_menu->addSeparator();
    print_action = entry(file_menu, "menu_print", "Ctrl+P", &BankDraftApp::print_draft);
    print_action->setEnabled(print_available);
    entry(file_menu, "menu_export", nullptr, &BankDraftApp::export_csv);
    file_menu->addSeparator();
    entry(file_menu, "menu_exit", nullptr, &BankDraftApp::_exit);

    help_menu = bar->addMenu(mnemonic_free(qs(t("menu_help"))));
    entry(help_menu, "menu_help_contents", nullptr, &BankDraftApp::_open_help);
    entry(help_menu, "menu_about", nullptr, &BankDraftApp::_show_about);

    // The window deletes the menu bar it replaces.
    root->setMenuBar(bar);
    menubar = bar;
}

void BankDraftApp::_open_help()
{
    std::string path = path_in(APP_DIR, LANG == "fr" ? "help_fr.html" : "help.html");
    if (!is_file(path))
        path = path_in(APP_DIR, "help.html");
    if (!is_file(path)) {
        dialogs().warning(root, qs(t("err_title")), qs(t("err_help_not_found")));
        return;
    }
    if (!dialogs().open_document(qs(path)))
        dialogs().warning(root, qs(t("err_title")), help_open_failed_text(path));
}

void BankDraftApp::_show_about()
{
    dialogs().information(root, qs(t("about_title")),
                          qs(t("about_msg") + "\n" + t("about_build", {{"n", std::int64_t{BUILD_NO}}})));
}

}  // namespace bank_draft
