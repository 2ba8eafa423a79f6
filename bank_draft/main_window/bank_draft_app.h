#pragma once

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
class QFrame;
class QImage;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QObject;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace bank_draft {

class MainWindow;
class DraftList;
class TotalsTable;
class ChartCanvas;
class PreviewPane;
class PreviewCanvas;
struct DraftView;
struct ChartDims;

// The controller of the one main window. Its methods are defined beside the
// subsystem they belong to: main_window/ for the shell, and a file named
// bank_draft_app_<subsystem>.cpp in each subsystem's widgets/ folder.
class BankDraftApp {
public:
    explicit BankDraftApp(MainWindow* root);
    ~BankDraftApp();
    BankDraftApp(const BankDraftApp&) = delete;
    BankDraftApp& operator=(const BankDraftApp&) = delete;

    // --- shell (main_window/) ---
    void build_ui();
    void build_menubar();
    void change_language(const QString& lang);
    void rebuild_ui();
    void _open_help();
    void apply_offset();
    void _on_tab_changed(int index);
    void _refresh_all();
    void _on_close();
    // File > Exit: ends the event loop without _on_close, so nothing is saved.
    void _exit();
    void _show_about();
    void _set_title();
    void _build_toolbar(QVBoxLayout* layout);
    void _relabel_toolbar();
    void _apply_geometry();
    // Runs `command` through run_command over the main window.
    void _run(const std::function<void()>& command);

    // --- draft register (records/widgets/bank_draft_app_records.cpp) ---
    void _build_drafts_tab(QWidget* tab);
    void _relabel_drafts_tab();
    void load_drafts();
    std::optional<std::int64_t> get_selected_id() const;
    void new_draft();
    void edit_draft();
    void delete_draft();
    void open_payee_manager();
    void open_drawer_manager();

    // --- form layout, composition, previews (render/widgets/bank_draft_app_render.cpp) ---
    void _build_preview_pane(QWidget* parent);
    void _show_layout_status();
    void choose_layout();
    std::string _draft_field_text(const DraftView& record, const std::string& key) const;
    std::string _generate_pdf(const DraftView& record, bool show_bg = false);
    void toggle_preview();
    void _on_tree_select();
    void _update_preview(std::int64_t draft_id);
    // The pane's canvas: its new width, and wheel deltas without / with Shift.
    void _on_preview_resize(int canvas_width);
    void _on_preview_scroll(int delta);
    void _on_preview_scroll_h(int delta);

    // --- printing (printing/, not built yet) ---
    void print_draft();

    // --- reports (reports/widgets/bank_draft_app_reports.cpp) ---
    void _build_totals_tabs(QWidget* monthly, QWidget* by_payee, QWidget* by_status);
    void _build_charts_tab(QWidget* tab);
    void _relabel_reports();
    void load_monthly_totals();
    void load_payee_monthly_totals();
    void load_status_totals();
    void _draw_chart();
    // The chart frame of the canvas, and the five charts (each runs its query).
    ChartDims _get_chart_dims(const ChartCanvas* canvas) const;
    void _draw_monthly_bar(ChartCanvas* canvas);
    void _draw_payee_bar(ChartCanvas* canvas);
    void _draw_yearly_bar(ChartCanvas* canvas);
    void _draw_monthly_status_bar(ChartCanvas* canvas);
    void _draw_status_pie(ChartCanvas* canvas);
    void export_csv();

    // Writes the status bar (several subsystems do; the last writer wins).
    void set_status(const QString& text);

    // --- members shared by several subsystems ---
    MainWindow* root = nullptr;
    QMenuBar* menubar = nullptr;
    QMenu* file_menu = nullptr;
    QMenu* help_menu = nullptr;
    QPushButton* btn_new = nullptr;
    QPushButton* btn_edit = nullptr;
    QPushButton* btn_delete = nullptr;
    QPushButton* btn_print = nullptr;
    QPushButton* btn_preview = nullptr;
    QPushButton* btn_refresh = nullptr;
    QPushButton* btn_load_layout = nullptr;
    QLineEdit* offset_x_var = nullptr;
    QLineEdit* offset_y_var = nullptr;
    QLabel* search_label = nullptr;
    QLineEdit* search_var = nullptr;
    QComboBox* lang_var = nullptr;
    QTabWidget* notebook = nullptr;
    DraftList* tree = nullptr;
    TotalsTable* monthly_tree = nullptr;
    TotalsTable* payee_monthly_tree = nullptr;
    TotalsTable* status_tree = nullptr;
    std::string _chart_view = "monthly";
    std::vector<std::pair<QRadioButton*, std::string>> _chart_rbs;
    ChartCanvas* chart_canvas = nullptr;
    bool preview_visible = false;
    PreviewPane* preview_frame = nullptr;
    std::optional<std::int64_t> _preview_draft_id;
    PreviewCanvas* preview_canvas = nullptr;
    double _preview_scale = 2.0;
    int _pw = 992;
    int _ph = 651;
    std::shared_ptr<QImage> _preview_bg;  // the last good render, redrawn on resize
    bool _layout_warned = false;
    QLabel* status_label = nullptr;
    QAction* print_action = nullptr;

    // Print stays greyed (button, menu entry, Ctrl+P) until printing exists.
    bool print_available = false;

private:
    // Context of every signal connection and the keyboard shortcut filter:
    // destroyed first, so nothing reaches a controller that is gone.
    std::unique_ptr<QObject> _ctx;
};

}  // namespace bank_draft
