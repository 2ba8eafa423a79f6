// The print history's commands: the history window of a draft or of every
// sheet, its export, and the draft list's right-click menu.
#include "bank_draft_app.h"

#include "app_paths.h"
#include "main_window.h"
#include "records/draft_caption.h"
#include "records/widgets/drafts_tab.h"
#include "records/widgets/print_history_window.h"
#include "reports/history_export.h"
#include "shortcuts.h"
#include "translations.h"
#include "widgets/command_guard.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"

#include <QAction>
#include <QObject>

namespace bank_draft {
namespace {

inline constexpr const char* HISTORY_EXPORT_FILE_NAME = "print_history_export.csv";

}  // namespace

void BankDraftApp::show_print_history()
{
    const std::optional<std::int64_t> id = get_selected_id();
    if (!id) {
        dialogs().warning(window_, qs(t("warn_no_selection")), qs(t("history_select")));
        return;
    }
    _open_print_history(window_, id);
}

void BankDraftApp::show_all_print_history() { _open_print_history(window_, std::nullopt); }

void BankDraftApp::_open_print_history(QWidget* parent, std::optional<std::int64_t> id)
{
    // A draft deleted meanwhile still has its sheets; they show under its id.
    const std::string caption = id ? draft_caption(DB_PATH, *id).value_or(std::to_string(*id)) : std::string();
    auto* window = new PrintHistoryWindow(parent, id, caption);
    QObject::connect(window, &PrintHistoryWindow::judged, ctx_.get(),
                     [this, window] { run_command(window, [this] { _reload_drafts(drafts_->selected_id()); }); });
    QObject::connect(window, &PrintHistoryWindow::export_requested, ctx_.get(), [window] {
        // A failed write leaves the previous export in place and ends in an error box.
        run_command(window, [window] {
            const std::string path = path_in(APP_DIR, HISTORY_EXPORT_FILE_NAME);
            const auto n = export_sheet_history_csv(DB_PATH, window->draft_id(), path);
            dialogs().information(window, qs(t("export_title")),
                                  qs(t("history_export_done", {{"n", static_cast<std::int64_t>(n)}, {"path", path}})));
        });
    });
    window->show();
}

void BankDraftApp::_build_context_menu()
{
    QList<QAction*> actions;
    for (const Command command : {Command::Edit, Command::Print, Command::PrintHistory}) {
        const CommandAction& entry = command_action(command);
        QString text = qs(t(entry.menu_key));
        if (const QString key = shortcut_text(entry); !key.isEmpty())
            text += QLatin1Char('\t') + key;
        auto* action = new QAction(text);
        action->setObjectName(QString::fromLatin1(entry.menu_key));
        QObject::connect(action, &QAction::triggered, ctx_.get(),
                         [this, command] { _run([this, command] { _do(command); }); });
        actions << action;
    }
    drafts_->set_context_actions(actions);
}

}  // namespace bank_draft
