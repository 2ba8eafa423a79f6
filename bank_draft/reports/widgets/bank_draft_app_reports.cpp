// The reports of the main window: the three totals tabs, the charts tab and
// the CSV export.
#include "main_window/bank_draft_app.h"

#include "app_paths.h"
#include "main_window/main_window.h"
#include "reports/chart_data.h"
#include "reports/chart_geometry.h"
#include "reports/charts.h"
#include "reports/csv_export.h"
#include "reports/totals.h"
#include "reports/widgets/chart_canvas.h"
#include "reports/widgets/totals_table.h"
#include "store/database.h"
#include "translations.h"
#include "widgets/command_guard.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

namespace bank_draft {

namespace {

// The page becomes the parent of the layout and the table, so Qt deletes both with it and the
// returned pointer must not be used after that.
TotalsTable* add_totals_table(QWidget* page, TotalsKind kind)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* table = new TotalsTable(kind, page);
    layout->addWidget(table);
    return table;
}

// Reloads one table from a fresh connection, with the default filter. The new rows are complete
// before they are handed over, so an exception on the way leaves the table with its old ones. A
// table that has not been built yet is skipped.
void fill(TotalsTable* table)
{
    if (!table)
        return;
    Connection conn;
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : query_totals(conn, table->kind()))
        rows.push_back(totals_row_cells(row, table->kind()));
    table->set_rows(std::move(rows));
}

}  // namespace

void BankDraftApp::_build_totals_tabs(QWidget* monthly, QWidget* by_payee, QWidget* by_status)
{
    monthly_tree = add_totals_table(monthly, TotalsKind::monthly);
    payee_monthly_tree = add_totals_table(by_payee, TotalsKind::payee_monthly);
    status_tree = add_totals_table(by_status, TotalsKind::status_monthly);
}

void BankDraftApp::_build_charts_tab(QWidget* tab)
{
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* buttons = new QFrame(tab);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(10, 5, 10, 5);
    row->setSpacing(10);
    // Drops the buttons of an earlier build, whose pointers must not be used by _relabel_reports.
    _chart_rbs.clear();
    for (const auto& choice : CHART_CHOICES) {
        auto* rb = new QRadioButton(qs(t(choice.label_key)), buttons);
        // Checked before the signal is connected, so that restoring the choice does not draw while
        // the canvas is still to be created.
        rb->setChecked(choice.value == _chart_view);
        // The handler outlives this loop and therefore keeps its own copy of the value.
        const std::string value(choice.value);
        // With _ctx as the context object, Qt drops the connection when _ctx is destroyed, and the
        // captured `this` is not used after that.
        QObject::connect(rb, &QRadioButton::toggled, _ctx.get(), [this, value](bool checked) {
            // A change of choice toggles two buttons, the old one off and the new one on; only the
            // second should draw.
            if (!checked)
                return;
            _chart_view = value;
            run_command(root, [this] { _draw_chart(); });
        });
        row->addWidget(rb);
        // The catalogue key is kept beside the button so that its label can be looked up again
        // after a change of language.
        _chart_rbs.emplace_back(rb, std::string(choice.label_key));
    }
    row->addStretch(1);
    layout->addWidget(buttons);

    auto* canvas_box = new QVBoxLayout;
    canvas_box->setContentsMargins(5, 0, 5, 5);
    chart_canvas = new ChartCanvas(tab);
    // The controller may be gone while the window is torn down.
    QPointer<QObject> alive = _ctx.get();
    // The QPointer turns null when _ctx is deleted, and it is tested before `this` is touched.
    chart_canvas->on_resize = [this, alive] {
        if (alive)
            run_command(root, [this] { _draw_chart(); });
    };
    canvas_box->addWidget(chart_canvas);
    // The stretch gives all spare height to the canvas, while the row of buttons keeps its own.
    layout->addLayout(canvas_box, 1);
}

// Changes the texts of the existing widgets in place, so the chosen chart stays selected. Tables
// not built yet are skipped.
void BankDraftApp::_relabel_reports()
{
    for (auto* table : {monthly_tree, payee_monthly_tree, status_tree})
        if (table)
            table->relabel();
    for (const auto& [rb, key] : _chart_rbs)
        rb->setText(qs(t(key)));
}

// The three loaders differ only in their table; which totals are queried follows from the kind the
// table was created with. They catch nothing themselves, so a database error reaches the caller.
void BankDraftApp::load_monthly_totals() { fill(monthly_tree); }

void BankDraftApp::load_payee_monthly_totals() { fill(payee_monthly_tree); }

void BankDraftApp::load_status_totals() { fill(status_tree); }

// Draws the chart named by _chart_view, and does nothing before the tab is built. A value that
// matches no branch falls back to the monthly bars.
void BankDraftApp::_draw_chart()
{
    if (!chart_canvas)
        return;
    if (_chart_view == "payee")
        _draw_payee_bar(chart_canvas);
    else if (_chart_view == "yearly")
        _draw_yearly_bar(chart_canvas);
    else if (_chart_view == "monthly_status")
        _draw_monthly_status_bar(chart_canvas);
    else if (_chart_view == "status_pie")
        _draw_status_pie(chart_canvas);
    else
        _draw_monthly_bar(chart_canvas);
}

// Taken from the canvas at the moment of drawing, so a drawing fits only the size it was made for
// and has to be made again after a resize.
ChartDims BankDraftApp::_get_chart_dims(const ChartCanvas* canvas) const
{
    return chart_dims(canvas->width(), canvas->height());
}

// Like the other four chart methods, reads the data afresh on a connection of its own and replaces
// the whole drawing; nothing is cached between two draws.
void BankDraftApp::_draw_monthly_bar(ChartCanvas* canvas)
{
    Connection conn;
    const auto dims = _get_chart_dims(canvas);
    canvas->set_drawing(monthly_bar_drawing(dims.w, dims.h, query_monthly_chart(conn)));
}

void BankDraftApp::_draw_payee_bar(ChartCanvas* canvas)
{
    Connection conn;
    const auto dims = _get_chart_dims(canvas);
    canvas->set_drawing(payee_bar_drawing(dims.w, dims.h, query_payee_chart(conn)));
}

void BankDraftApp::_draw_yearly_bar(ChartCanvas* canvas)
{
    Connection conn;
    const auto dims = _get_chart_dims(canvas);
    canvas->set_drawing(yearly_bar_drawing(dims.w, dims.h, query_yearly_chart(conn)));
}

void BankDraftApp::_draw_monthly_status_bar(ChartCanvas* canvas)
{
    Connection conn;
    const auto dims = _get_chart_dims(canvas);
    canvas->set_drawing(monthly_status_drawing(dims.w, dims.h, query_monthly_status_chart(conn)));
}

void BankDraftApp::_draw_status_pie(ChartCanvas* canvas)
{
    Connection conn;
    const auto dims = _get_chart_dims(canvas);
    canvas->set_drawing(status_pie_drawing(dims.w, dims.h, query_status_pie(conn)));
}

void BankDraftApp::export_csv()
{
    // A failed write leaves the previous export in place and ends in an error box.
    run_command(root, [this] {
        const std::string path = path_in(APP_DIR, EXPORT_FILE_NAME);
        // If this throws, the message below is skipped, so success is reported only for a finished
        // export.
        const auto n = export_drafts_csv(path);
        dialogs().information(root, qs(t("export_title")),
                              qs(t("export_msg", {{"n", static_cast<std::int64_t>(n)}, {"path", path}})));
    });
}

}  // namespace bank_draft
