#pragma once

#include "command_table.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QSplitter;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace bank_draft {

class CalibrationCommand;
class ChartsTab;
class CsvExportCommand;
class Composer;
class DraftDialog;
class DraftsTab;
class DueDatesTab;
class EditLayoutCommand;
class HelpWindow;
class MainWindow;
class OffsetEntry;
class PreviewPane;
class PrintCommand;
class RegisterChanges;
class TotalsTable;

// The controller of the one main window: the menus, the toolbar, the
// language, the status bar and the wiring between the window's parts (the
// drafts tab, the three totals tabs, the charts tab, the due-dates tab and
// the preview pane),
// which keep their own state. The public methods are the user's commands.
class BankDraftApp {
public:
    explicit BankDraftApp(MainWindow* window);
    ~BankDraftApp();
    BankDraftApp(const BankDraftApp&) = delete;
    BankDraftApp& operator=(const BankDraftApp&) = delete;

    void change_language(const QString& lang);

    void load_drafts();
    std::optional<std::int64_t> get_selected_id() const;
    // Every draft selected on the tab in front, in its order.
    std::vector<std::int64_t> get_selected_ids() const;
    void new_draft();
    void edit_draft();
    void delete_draft();
    void open_payee_manager();
    void open_drawer_manager();

    void choose_layout();
    // Opens the layout editor on the layout in use, with the selected
    // draft's values; a new layout starts from the built-in positions.
    void edit_layout();
    void toggle_preview();
    void print_draft();
    // The print history of the selected draft, or of every sheet; a sheet
    // judged there updates the list's mark.
    void show_print_history();
    void show_all_print_history();
    void print_calibration_page();
    // Opens the printer calibration dialog and keeps what it saves.
    void calibrate_printer();

    void load_due_dates();
    void back_up_register();
    void restore_register();
    // Copies the register file into an empty database on a server and
    // reopens the window on it (reopen_register).
    void move_register();
    // Called once the register DB_PATH names is another: the start makes the
    // window again over it.
    std::function<void()> reopen_register;

    void load_monthly_totals();
    void load_payee_monthly_totals();
    void load_status_totals();
    void export_csv();
    // Writes the register to a spreadsheet workbook beside the CSV export.
    void export_spreadsheet();

private:
    void build_ui();
    void build_menubar();
    void rebuild_ui();
    void _build_toolbar(QVBoxLayout* layout);
    void _build_search_row(QVBoxLayout* layout);
    void _relabel_toolbar();
    void _install_shortcuts();
    // Runs one of the commands of the actions table.
    void _do(Command command);
    void _set_title();
    void _set_status(const QString& text);
    void _show_layout_status();
    // Makes the layout file at `path` the one in use, as a choice does;
    // throws Error when it is unusable.
    void _use_layout(const std::string& path);
    void _on_tab_changed(QWidget* page);
    void _refresh_all();
    // After the data or the language changed: the list reloaded with `keep`
    // selected and focused while it still shows it, the preview drawn afresh.
    void _reload_drafts(std::optional<std::int64_t> keep);
    // Every row of the list is known: the status bar's count, the draft a
    // reload keeps, and the hidden tabs' first fill.
    void _on_drafts_filled(std::int64_t shown, std::int64_t in_register);
    // Fills the tabs the window starts without showing.
    void _load_hidden_tabs();
    // Waits until the dialog is closed; a save reloads with its draft selected,
    // and the due-dates tab when it is shown.
    void _run_draft_dialog(DraftDialog& dialog);
    // Shows the help page of the interface language in the program's own
    // help window; a missing page is told.
    void _open_help();
    // A shown help window turns to the page of the language now in use.
    void _follow_language_in_help();
    void _show_about();
    void _apply_geometry();
    void _on_close();
    // File > Exit: saves what closing the window saves, then ends the event
    // loop.
    void _exit();
    // Runs `command` through run_command over the main window.
    void _run(const std::function<void()>& command);
    void _edit_draft(std::int64_t id);
    // Opens the print history of `id` (none: every sheet) over `parent`.
    void _open_print_history(QWidget* parent, std::optional<std::int64_t> id);
    // The list's right-click menu: its entries in the current language.
    void _build_context_menu();

    // Other clerks' saves on a server register: the watch, and what a
    // change reloads, the user's selection, search, sort and focus kept.
    void _watch_register();
    void _on_register_changed(const QStringList& tables);
    // The totals or charts tab in front reads the register again; the others
    // do when they are chosen.
    void _reload_shown_report();
    // The open payee or drawer registers, their selected row kept.
    void _reload_party_registers(bool payees, bool drawers);

    MainWindow* window_;
    // Context of every signal connection and of the shortcut filter:
    // destroyed first, so nothing reaches a controller that is gone.
    std::unique_ptr<QObject> ctx_;
    Composer* composer_ = nullptr;

    std::vector<std::pair<QPushButton*, Command>> buttons_;  // in toolbar order
    QLabel* search_label_ = nullptr;
    QLineEdit* search_ = nullptr;
    QComboBox* language_ = nullptr;
    OffsetEntry* offsets_ = nullptr;  // debug mode only

    // A notebook page, its caption and what loads it when it is chosen.
    struct TabPage {
        QWidget* page;
        const char* key;
        std::function<void()> on_shown;
    };
    QTabWidget* tabs_ = nullptr;
    std::vector<TabPage> tab_pages_;
    QSplitter* split_ = nullptr;
    DraftsTab* drafts_ = nullptr;
    TotalsTable* monthly_ = nullptr;
    TotalsTable* payee_monthly_ = nullptr;
    TotalsTable* status_monthly_ = nullptr;
    ChartsTab* charts_ = nullptr;
    DueDatesTab* due_dates_ = nullptr;
    PreviewPane* preview_ = nullptr;
    PrintCommand* print_ = nullptr;
    CalibrationCommand* calibration_ = nullptr;
    EditLayoutCommand* edit_layout_ = nullptr;
    CsvExportCommand* csv_export_ = nullptr;  // made on the first export, owned by the window
    QLabel* status_ = nullptr;
    QPointer<HelpWindow> help_;  // made on first use
    // Set by a reload: the draft to select once the rows are in (none: the
    // preview is drawn again instead).
    std::optional<std::optional<std::int64_t>> keep_after_load_;
    // The hidden tabs wait for the window's first paint and the list's rows,
    // so that neither waits on them.
    bool first_painted_ = false;
    bool hidden_tabs_waiting_ = false;
    // A child of the window, found by name; stopped with the controller.
    QPointer<RegisterChanges> register_changes_;
    // Set by another clerk's change: once the rows are in, a preview whose
    // draft is no longer listed is drawn again (and so cleared when it is gone).
    bool preview_after_fill_ = false;
};

}  // namespace bank_draft
