#include "bank_draft_app.h"

#include "app_paths.h"
#include "help_page.h"
#include "main_window.h"
#include "settings.h"
#include "shortcuts.h"
#include "translations.h"
#include "ui_text.h"
#include "widgets/dialogs.h"
#include "widgets/help_window.h"
#include "widgets/qt_text.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include <map>
#include <span>

namespace bank_draft {
namespace {

// The key after a tab is only shown: the keys are bound by the shortcut
// filter, after the focused widget's own handling.
QString entry_text(const CommandAction& action, QString& taken)
{
    QString text = with_mnemonic(qs(t(action.menu_key)), taken);
    if (const QString key = shortcut_text(action); !key.isEmpty())
        text += QLatin1Char('\t') + key;
    return text;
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
    auto fill = [&](QMenu* m, std::span<const CommandSlot> places) {
        for (const CommandSlot& slot : places) {
            if (!slot) {
                m->addSeparator();
                continue;
            }
            const Command command = *slot;
            const CommandAction& entry = command_action(command);
            QAction* action = m->addAction(entry_text(entry, taken[m]));
            action->setObjectName(QString::fromLatin1(entry.menu_key));
            QObject::connect(action, &QAction::triggered, ctx,
                             [this, command] { _run([this, command] { _do(command); }); });
        }
    };

    fill(menu("menu_file"), kFileMenu);

    // The language in a menu too: the toolbar's list can be out of sight.
    QMenu* settings = menu("menu_settings");
    QMenu* language = settings->addMenu(with_mnemonic(qs(t("menu_language")), taken[settings]));
    language->setObjectName(QStringLiteral("menu_language"));
    auto* languages = new QActionGroup(language);
    for (const char* code : {"en", "fr"}) {
        const std::string key = std::string("lang_") + code;
        QAction* action = language->addAction(with_mnemonic(qs(t(key)), taken[language]));
        action->setObjectName(qs(key));
        action->setCheckable(true);
        action->setChecked(LANG == code);
        languages->addAction(action);
        // Queued: the switch replaces this very menu bar.
        QObject::connect(
            action, &QAction::triggered, ctx,
            [this, code] { _run([this, code] { change_language(QString::fromLatin1(code)); }); },
            Qt::QueuedConnection);
    }

    fill(menu("menu_help"), kHelpMenu);

    // The window deletes the menu bar it replaces.
    window_->setMenuBar(bar);
}

void BankDraftApp::_open_help()
{
    const std::optional<std::string> path = help_page_path(LANG);
    if (!help_)
        help_ = new HelpWindow(window_);
    if (!path || !help_->show_page(qs(*path))) {
        dialogs().warning(window_, qs(t("err_title")), qs(t("err_help_not_found")));
        return;
    }
    help_->show();
    help_->raise();
    help_->activateWindow();
}

void BankDraftApp::_follow_language_in_help()
{
    if (!help_ || help_->isHidden())
        return;
    // The page of the new language; the one shown stays when it is missing.
    if (const std::optional<std::string> path = help_page_path(LANG))
        help_->show_page(qs(*path));
}

void BankDraftApp::_show_about()
{
    std::string text = t("about_msg") + "\n" + t("about_build", {{"n", std::int64_t{BUILD_NO}}}) + "\n\n" +
                       t("about_data_dir", {{"path", APP_DIR}}) + "\n\n" + t("about_licence");
    if (const std::string url = VELMORA_SOURCE_URL; !url.empty())
        text += "\n" + t("about_source", {{"url", url}});
    dialogs().information(window_, qs(t("about_title")), qs(text));
}

}  // namespace bank_draft
