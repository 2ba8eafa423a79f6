/*
 * Shows what became of each sheet of a print and lets the user say which ones are to be printed
 * again. The constructor fills one row per sheet in the order of the result, so a row number is
 * also the sheet's index. The window prints and records nothing itself: it emits all_good or
 * reprint, and the receiver reads ticked(). Changing a tick leads to update_buttons(), which keeps
 * the buttons in step with the ticks.
 */
#include "run_outcome_window.h"

#include "translations.h"
#include "widgets/qt_text.h"
#include "widgets/table_style.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace bank_draft {

// The reason appears in the text of a failed sheet only; for a pending one it is left to the
// tooltip. not_printed leaves the switch for the last return, which also covers a value outside
// the enum.
std::string sheet_outcome_text(const SheetOutcome& sheet)
{
    switch (sheet.kind) {
        case SheetOutcome::Kind::printed:
            return t("run_printed");
        case SheetOutcome::Kind::pending:
            return t("run_pending");
        case SheetOutcome::Kind::failed:
            return t("run_failed", {{"err", sheet.reason}});
        case SheetOutcome::Kind::not_printed:
            break;
    }
    return t("run_not_printed");
}

RunOutcomeWindow::RunOutcomeWindow(const std::string& printer, const RunResult& result, QWidget* parent)
    : QDialog(parent), table_(new QTableWidget(this)), all_good_(new QPushButton(this)), reprint_(new QPushButton(this))
{
    setObjectName(QStringLiteral("run_outcome"));
    setWindowTitle(qs(t("run_outcome_title")));
    // Closing destroys the window, so it must be created with new, and its pointer must not be
    // used once it has closed.
    setAttribute(Qt::WA_DeleteOnClose);

    // Pending sheets don't count as printed. One printed, one pending and one failed give 1 of 3
    // in the summary.
    const auto printed = std::count_if(result.sheets.begin(), result.sheets.end(),
                                       [](const SheetOutcome& s) { return s.kind == SheetOutcome::Kind::printed; });
    std::string summary = t("run_outcome_summary", {{"printed", static_cast<std::int64_t>(printed)},
                                                    {"n", static_cast<std::int64_t>(result.sheets.size())},
                                                    {"printer", printer}});
    if (result.fallback_height_mm)
        summary += "\n" + t("run_outcome_fallback", {{"min_h", static_cast<double>(*result.fallback_height_mm)}});
    if (result.cancelled)
        summary += "\n" + t("run_outcome_cancelled");
    auto* label = new QLabel(qs(summary), this);
    label->setObjectName(QStringLiteral("run_summary"));
    label->setWordWrap(true);

    table_->setObjectName(QStringLiteral("run_sheets"));
    style_table(table_);
    table_->setColumnCount(2);
    table_->setHorizontalHeaderLabels({qs(t("run_col_bill")), qs(t("run_col_outcome"))});
    table_->setRowCount(static_cast<int>(result.sheets.size()));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setColumnWidth(0, 160);
    for (std::size_t i = 0; i < result.sheets.size(); ++i) {
        const SheetOutcome& s = result.sheets[i];
        auto* bill = new QTableWidgetItem(qs(s.bill.serial));
        // Leaves out the editable flag, so the serial can be ticked but not changed.
        bill->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // A bill that did not come out is to be printed again unless the
        // user says otherwise.
        bill->setCheckState(s.kind == SheetOutcome::Kind::printed ? Qt::Unchecked : Qt::Checked);
        auto* outcome = new QTableWidgetItem(qs(sheet_outcome_text(s)));
        outcome->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        outcome->setToolTip(qs(s.reason));
        table_->setItem(static_cast<int>(i), 0, bill);
        table_->setItem(static_cast<int>(i), 1, outcome);
    }
    // Gives the keyboard a current row from the start; an empty table has none to select.
    if (table_->rowCount() > 0)
        table_->setCurrentCell(0, 0);
    // Connected after the rows are filled, so building the table doesn't call update_buttons() for
    // each item. The call at the end of the constructor sets the first state.
    connect(table_, &QTableWidget::itemChanged, this, [this] { update_buttons(); });

    all_good_->setObjectName(QStringLiteral("btn_all_good"));
    all_good_->setText(qs(t("run_all_good")));
    reprint_->setObjectName(QStringLiteral("btn_reprint"));
    reprint_->setText(qs(t("run_reprint")));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(all_good_, QDialogButtonBox::AcceptRole);
    buttons->addButton(reprint_, QDialogButtonBox::ActionRole);
    QPushButton* close_button = buttons->addButton(QDialogButtonBox::Close);
    close_button->setObjectName(QStringLiteral("btn_close"));
    close_button->setText(qs(t("btn_close")));
    // The signal goes out before close(), while the window still exists for a directly connected
    // receiver.
    connect(all_good_, &QPushButton::clicked, this, [this] {
        emit all_good();
        close();
    });
    // Passes the click on without closing. The receiver closes the window when it accepts the
    // reprint, so a refusal leaves the ticks as they were.
    connect(reprint_, &QPushButton::clicked, this, &RunOutcomeWindow::reprint);
    // Closing this way emits neither signal, so the sheets get no verdict from the user.
    connect(close_button, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(table_, 1);
    layout->addWidget(buttons);
    resize(520, 360);
    update_buttons();
}

// Returns the rows in ascending order, so reprinted bills keep the order of the first print. Ticks
// on rows 0 and 2 give {0, 2}.
std::vector<std::size_t> RunOutcomeWindow::ticked() const
{
    std::vector<std::size_t> rows;
    for (int r = 0; r < table_->rowCount(); ++r)
        if (table_->item(r, 0)->checkState() == Qt::Checked)
            rows.push_back(static_cast<std::size_t>(r));
    return rows;
}

// A row outside the table has no item and is ignored. A real change of the tick emits itemChanged,
// so the buttons follow without a call here.
void RunOutcomeWindow::set_ticked(std::size_t row, bool on)
{
    if (QTableWidgetItem* item = table_->item(static_cast<int>(row), 0))
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Reprint is enabled only with at least one tick, so a click on it has something to print. Exactly
// one of the two buttons is made the default each time.
void RunOutcomeWindow::update_buttons()
{
    const bool any = !ticked().empty();
    reprint_->setEnabled(any);
    // With a bill to print again, Return reprints; else it says all is good.
    reprint_->setDefault(any);
    all_good_->setDefault(!any);
}

}  // namespace bank_draft
