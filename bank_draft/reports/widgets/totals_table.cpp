/*
 * Sets up a read-only view over a totals model and fills it with a query run off the GUI thread.
 * load() copies the kind and the shared filter into the work; the result goes into the model back
 * on the GUI thread, and the columns are fitted again if their number changed. Widths take two
 * steps: set_widths() applies those of the column list, and spread_columns() stretches them to the
 * viewport, also after each resize. make_page() adds the check box that reloads the table; without
 * it, load() and relabel() pass over the box.
 */
#include "totals_table.h"

#include "app_paths.h"
#include "reports/report_scope.h"
#include "report_request.h"
#include "totals_model.h"
#include "translations.h"
#include "widgets/command_guard.h"
#include "widgets/latest_request.h"
#include "widgets/loading_note.h"
#include "widgets/qt_text.h"
#include "widgets/table_style.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace bank_draft {

TotalsTable::TotalsTable(TotalsKind kind, QWidget* parent)
    : QTableView(parent),
      kind_(kind),
      model_(new TotalsModel(kind, this)),
      request_(new LatestRequest(this)),
      loading_(nullptr)
{
    // Indexed by the enum's value, so the order must match TotalsKind: payee_monthly is 1 and
    // gives "totals_payee_monthly".
    const char* names[] = {"totals_monthly", "totals_payee_monthly", "totals_status_monthly"};
    setObjectName(QString::fromLatin1(names[static_cast<int>(kind)]));
    setModel(model_);
    style_table(this);
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the viewport's width the same for few rows or many, so the
    // columns do not shift when a load ends.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setShowGrid(false);
    setWordWrap(false);
    auto* header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setHighlightSections(false);
    set_widths();
    // Made after setObjectName(), since its own name is built from the table's, as in
    // "totals_monthly_loading".
    loading_ = new LoadingNote(viewport(), objectName() + QStringLiteral("_loading"));
    // Each column keeps its own minimum width when the user drags a border.
    connect(header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        const auto& cols = model_->columns();
        // Resizing back emits the signal again, but by then the size equals the minimum and the
        // test fails, which ends it. With a minimum of 60, a drag to 40 is set to 60 and goes no
        // further.
        if (section >= 0 && static_cast<std::size_t>(section) < cols.size() &&
            size < cols[static_cast<std::size_t>(section)].min_width)
            horizontalHeader()->resizeSection(section, cols[static_cast<std::size_t>(section)].min_width);
    });
}

void TotalsTable::set_widths()
{
    const auto& columns = model_->columns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        setColumnWidth(static_cast<int>(i), columns[i].width);
}

void TotalsTable::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    spread_columns();
}

// Starts from the set widths and not the present ones, so widths the user dragged last until the
// next resize.
void TotalsTable::spread_columns()
{
    const auto& columns = model_->columns();
    int base = 0;
    for (const auto& c : columns)
        base += c.width;
    // Below the set widths the columns keep them.
    const int avail = std::max(viewport()->width(), base);
    // Keeps the division below from dividing by zero.
    if (base <= 0)
        return;
    int used = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const bool last = i + 1 == columns.size();
        // Multiplying before dividing limits the rounding loss, and the last column takes what is
        // left so that the sum is exact. Three columns of 100 over 500 pixels become 166, 166 and
        // 168.
        const int w = last ? avail - used : columns[i].width * avail / base;
        setColumnWidth(static_cast<int>(i), w);
        used += w;
    }
}

void TotalsTable::load()
{
    if (without_cancelled_) {
        // Another tab may have changed the shared choice.
        const QSignalBlocker quiet(without_cancelled_);
        // With signals on, a changed check would call load() again from inside this one.
        without_cancelled_->setChecked(REPORTS_WITHOUT_CANCELLED);
    }
    struct Result {
        std::vector<TotalsRow> rows;
        std::int64_t left_out = 0;
    };
    const ReportFilter filter{REPORTS_WITHOUT_CANCELLED, std::nullopt};
    loading_->set_loading(true);
    // The captures are evaluated here, on the GUI thread, so the worker reads neither the shared
    // choice nor the table's members.
    request_->start(
        [kind = kind_, filter, source = TabSource{}](QueryCancel& cancel) {
            ReportCounts counts;
            Result r;
            r.rows = query_totals(source.with(cancel), kind, filter, &counts);
            // The query fills the counts, so they are read only after it returns.
            r.left_out = counts.left_out;
            return r;
        },
        [this](Result r) {
            loading_->set_loading(false);
            // Taken before set_rows(), which may add or drop the currency column. Only a change,
            // such as from three columns to four, sets the widths anew; an ordinary reload does
            // not overwrite dragged ones here.
            const std::size_t columns = model_->columns().size();
            model_->set_rows(std::move(r.rows));
            if (model_->columns().size() != columns) {
                set_widths();
                spread_columns();
            }
            emit left_out(r.left_out);
            emit loaded();
        },
        [this](const std::exception_ptr& error) {
            loading_->set_loading(false);
            run_command(this, [error] { std::rethrow_exception(error); });
        });
}

bool TotalsTable::loading() const { return request_->busy(); }

void TotalsTable::relabel()
{
    model_->relabel();
    loading_->relabel();
    if (without_cancelled_)
        without_cancelled_->setText(qs(t("field_leave_out_cancelled")));
}

// The page is returned without a parent, so the caller has to take it over. The table becomes its
// child and is deleted with it.
QWidget* TotalsTable::make_page()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(10, 5, 10, 5);
    without_cancelled_ = new QCheckBox(qs(t("field_leave_out_cancelled")), page);
    without_cancelled_->setObjectName(objectName() + QStringLiteral("_without_cancelled"));
    without_cancelled_->setChecked(REPORTS_WITHOUT_CANCELLED);
    // Connected after the initial setChecked(), so building the page starts no load. A click
    // writes the shared choice, which the other tabs pick up when they next read.
    connect(without_cancelled_, &QCheckBox::toggled, this, [this](bool checked) {
        REPORTS_WITHOUT_CANCELLED = checked;
        run_command(this, [this] { load(); });
    });
    row->addWidget(without_cancelled_);
    row->addStretch(1);
    layout->addLayout(row);
    setParent(page);
    layout->addWidget(this, 1);
    return page;
}

}  // namespace bank_draft
