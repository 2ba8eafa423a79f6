#include "bank_draft_app.h"

#include "app_paths.h"
#include "main_window.h"
#include "printing/widgets/print_command.h"
#include "records/widgets/drafts_tab.h"
#include "records/widgets/due_dates_tab.h"
#include "render/widgets/preview_pane.h"
#include "reports/widgets/charts_tab.h"
#include "reports/widgets/totals_table.h"
#include "settings.h"
#include "store/widgets/register_changes.h"
#include "store/database.h"
#include "store/server_register_name.h"
#include "translations.h"
#include "ui_text.h"
#include "widgets/command_guard.h"
#include "widgets/qt_language.h"
#include "widgets/qt_text.h"
#include "widgets/settings_save.h"

#include <QComboBox>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>

#include <utility>

namespace bank_draft {

namespace {
constexpr int kMinWidth = 900;
constexpr int kMinHeight = 500;
}  // namespace

BankDraftApp::BankDraftApp(MainWindow* window) : window_(window), ctx_(std::make_unique<QObject>())
{
    use_qt_language(LANG);
    _set_title();
    window_->setMinimumSize(kMinWidth, kMinHeight);
    build_ui();
    // Started before the first read, so that the watch most often listens
    // before the list reads the register.
    _watch_register();
    // The sort the user left, before the rows arrive.
    if (LIST_SORT)
        drafts_->sort_by(LIST_SORT->column, LIST_SORT->descending);
    load_drafts();
    // The other tabs are hidden at start and load again when chosen: filling
    // them waits until the window is on screen and the list has its rows.
    hidden_tabs_waiting_ = true;
    window_->on_first_paint = [this, alive = QPointer<QObject>(ctx_.get())] {
        if (!alive)
            return;  // the controller is gone
        first_painted_ = true;
        if (!drafts_->loading() && std::exchange(hidden_tabs_waiting_, false))
            _load_hidden_tabs();
    };
    _show_layout_status();
    _apply_geometry();
    window_->show();
    window_->on_close_request = [this] { _on_close(); };
}

BankDraftApp::~BankDraftApp()
{
    // Signals the widgets send while they are torn down must not reach us.
    ctx_.reset();
    // Its thread ends with the controller, not with the window.
    delete register_changes_;
    if (window_) {
        window_->on_close_request = nullptr;
        window_->on_first_paint = nullptr;
    }
}

void BankDraftApp::_load_hidden_tabs()
{
    if (!first_painted_) {
        hidden_tabs_waiting_ = true;
        return;
    }
    // The list's new rows reach the screen first: a repaint asked for would
    // wait behind the tabs' fill.
    drafts_->repaint();
    QTimer::singleShot(0, ctx_.get(), [this] {
        _run([this] {
            load_monthly_totals();
            load_payee_monthly_totals();
            load_status_totals();
            // The due dates are not read here: the tab reads them each time it
            // is shown, and holding every unpaid draft of a large register
            // from the start would only cost memory.
        });
    });
}

void BankDraftApp::_set_title()
{
    std::string title = t("app_title") + " v" + APP_VERSION + " (build " + std::to_string(BUILD_NO) + ")";
    // Clerks on several registers tell them apart by the window.
    if (is_server_register(DB_PATH)) {
        try {
            const ServerRegisterName name = server_register_name(DB_PATH);
            title += " - " + t("title_server_register", {{"database", name.database}, {"server", name.server}});
        } catch (const std::exception&) {
        }
    }
    window_->setWindowTitle(qs(title));
}

void BankDraftApp::change_language(const QString& lang)
{
    apply_language(ss(lang));
    save_settings_or_tell(window_);
    use_qt_language(LANG);
    _set_title();
    // The list follows a switch made from the menu.
    language_->setCurrentText(lang);
    rebuild_ui();
    // The list and the shown tab (the due dates with the list); a hidden tab
    // loads again when it is chosen.
    _reload_drafts(drafts_->selected_id());
    if (QWidget* page = tabs_->currentWidget())
        if (auto* shown = page->findChild<TotalsTable*>())
            shown->load();
    _show_layout_status();
    _follow_language_in_help();
}

void BankDraftApp::rebuild_ui()
{
    build_menubar();
    _build_context_menu();
    _relabel_toolbar();
    for (const TabPage& tab : tab_pages_)
        tabs_->setTabText(tabs_->indexOf(tab.page), mnemonic_free(qs(t(tab.key))));
    charts_->relabel();
    for (TotalsTable* table : {monthly_, payee_monthly_, status_monthly_})
        table->relabel();
    drafts_->relabel();
    due_dates_->relabel();
}

void BankDraftApp::_on_tab_changed(QWidget* page)
{
    for (const TabPage& tab : tab_pages_)
        if (tab.page == page && tab.on_shown)
            tab.on_shown();
    // The preview shows the draft selected on the tab now in front.
    if (const std::optional<std::int64_t> id = get_selected_id())
        preview_->select_draft(*id);
}

void BankDraftApp::_refresh_all()
{
    _reload_drafts(drafts_->selected_id());
    load_monthly_totals();
    load_payee_monthly_totals();
    load_status_totals();
    // A shown due-dates tab has just been reloaded with the list.
    if (tabs_->currentWidget() != due_dates_)
        load_due_dates();
}

void BankDraftApp::_set_status(const QString& text)
{
    if (status_)
        status_->setText(text);
}

void BankDraftApp::_run(const std::function<void()>& command) { run_command(window_, command); }

void BankDraftApp::print_draft()
{
    // Several drafts make a run; one prints as it always has.
    const std::vector<std::int64_t> ids = get_selected_ids();
    if (ids.size() > 1)
        print_->run_many(ids);
    else
        print_->run(get_selected_id());
}

void BankDraftApp::_do(Command command)
{
    switch (command) {
        case Command::New:
            return new_draft();
        case Command::Edit:
            return edit_draft();
        case Command::Delete:
            return delete_draft();
        case Command::ManagePayees:
            return open_payee_manager();
        case Command::ManageDrawers:
            return open_drawer_manager();
        case Command::EditLayout:
            return edit_layout();
        case Command::Print:
            return print_draft();
        case Command::PrintHistory:
            return show_print_history();
        case Command::AllPrintHistory:
            return show_all_print_history();
        case Command::ExportCsv:
            return export_csv();
        case Command::ExportSpreadsheet:
            return export_spreadsheet();
        case Command::CalibrationPage:
            return print_calibration_page();
        case Command::Calibrate:
            return calibrate_printer();
        case Command::BackUp:
            return back_up_register();
        case Command::Restore:
            return restore_register();
        case Command::MoveRegister:
            return move_register();
        case Command::Exit:
            return _exit();
        case Command::Preview:
            return toggle_preview();
        case Command::Refresh:
            return _refresh_all();
        case Command::LoadLayout:
            return choose_layout();
        case Command::HelpContents:
            return _open_help();
        case Command::About:
            return _show_about();
    }
}

}  // namespace bank_draft
