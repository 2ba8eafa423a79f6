/*
 * Lists sheets sent to a printer and lets the user judge them as good or spoiled. The vector
 * sheets_ stands behind the table: row r shows sheets_[r], and selected_sheet() hands out a
 * pointer into it that the next load() makes invalid. A judgement is written to the database
 * first, then the list is read again, then judged() is emitted. Selection changes and reloads both
 * end in update_buttons(). Exporting is left to whoever listens to export_requested().
 */
#include "print_history_window.h"

#include "app_paths.h"
#include "translations.h"
#include "widgets/command_guard.h"
#include "widgets/qt_text.h"
#include "widgets/table_style.h"
#include "widgets/window_placement.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>

namespace bank_draft {
namespace {

struct HistoryColumn {
    const char* heading_key;
    int width;
};

// load() fills its cells by the same index, so a column added or moved here needs the same change
// in the cells array there.
constexpr std::array<HistoryColumn, 6> HISTORY_COLUMNS = {{
    {"history_col_time", 140},
    {"history_col_serial", 100},
    {"history_col_printer", 150},
    {"history_col_paper", 220},
    {"history_col_state", 150},
    {"history_col_reason", 200},
}};

// Gives the paper's name, or a default text when it has none, and adds the size only when both
// sides are above zero. Sides are rounded to one decimal before a trailing .0 goes: 210.04 becomes
// 210.0 and then 210, while 215.9 stays.
std::string paper_text(const SheetRecord& s)
{
    const std::string name = s.paper_name.empty() ? t("history_paper_default") : s.paper_name;
    if (s.paper_width_mm <= 0 || s.paper_height_mm <= 0)
        return name;
    // Sizes as a ruler reads them: 175, 215.9.
    auto size = [](double v) { return ss(QString::number(v, 'f', 1).remove(QRegularExpression("\\.0$"))); };
    return t("history_paper_text", {{"name", name}, {"w", size(s.paper_width_mm)}, {"h", size(s.paper_height_mm)}});
}

// Sheets already judged are included, so a judgement can be changed later.
bool judgeable(SheetState s) { return s == SheetState::printed || s == SheetState::good || s == SheetState::spoiled; }

}  // namespace

PrintHistoryWindow::PrintHistoryWindow(QWidget* parent, std::optional<std::int64_t> draft_id,
                                       const std::string& caption)
    : QWidget(parent, Qt::Dialog), draft_id_(draft_id)
{
    setObjectName(QStringLiteral("print_history_window"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    // The caption is used only together with a draft id.
    setWindowTitle(qs(draft_id ? t("history_title", {{"draft", caption}}) : t("history_all_title")));
    setMinimumSize(600, 300);
    place_centred(this, 980, 420);

    auto* outer = new QVBoxLayout(this);
    table_ = new QTableWidget(0, static_cast<int>(HISTORY_COLUMNS.size()), this);
    table_->setObjectName(QStringLiteral("history_table"));
    QStringList headings;
    for (const HistoryColumn& c : HISTORY_COLUMNS)
        headings << qs(t(c.heading_key));
    table_->setHorizontalHeaderLabels(headings);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    style_table(table_);
    table_->horizontalHeader()->setStretchLastSection(true);
    for (std::size_t c = 0; c < HISTORY_COLUMNS.size(); ++c)
        table_->setColumnWidth(static_cast<int>(c), HISTORY_COLUMNS[c].width);
    outer->addWidget(table_, 1);

    empty_ = new QLabel(qs(t(draft_id ? "history_none" : "history_all_none")), this);
    empty_->setObjectName(QStringLiteral("history_empty"));
    outer->addWidget(empty_);

    auto* buttons = new QHBoxLayout;
    good_ = new QPushButton(qs(t("history_btn_good")), this);
    good_->setObjectName(QStringLiteral("btn_history_good"));
    spoiled_ = new QPushButton(qs(t("history_btn_spoiled")), this);
    spoiled_->setObjectName(QStringLiteral("btn_history_spoiled"));
    auto* export_csv = new QPushButton(qs(t("history_btn_export")), this);
    export_csv->setObjectName(QStringLiteral("btn_history_export"));
    auto* close_button = new QPushButton(qs(t("btn_close")), this);
    close_button->setObjectName(QStringLiteral("btn_close"));
    for (QPushButton* b : {good_, spoiled_, export_csv, close_button})
        b->setAutoDefault(false);
    buttons->addWidget(good_);
    buttons->addWidget(spoiled_);
    buttons->addStretch(1);
    buttons->addWidget(export_csv);
    buttons->addWidget(close_button);
    outer->addLayout(buttons);

    connect(good_, &QPushButton::clicked, this, [this] { run_command(this, [this] { mark(SheetState::good); }); });
    connect(spoiled_, &QPushButton::clicked, this,
            [this] { run_command(this, [this] { mark(SheetState::spoiled); }); });
    connect(export_csv, &QPushButton::clicked, this, &PrintHistoryWindow::export_requested);
    connect(close_button, &QPushButton::clicked, this, &QWidget::close);
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PrintHistoryWindow::update_buttons);
    load();
}

void PrintHistoryWindow::load()
{
    // Read before the table is touched: a failed read keeps what it shows.
    std::vector<SheetEntry> sheets = draft_id_ ? draft_sheets(DB_PATH, *draft_id_) : all_sheets(DB_PATH);
    // Sheet ids start at 1: 0 keeps no row.
    const SheetEntry* selected = selected_sheet();
    // The id is copied because the pointer leads into sheets_, which the next line replaces.
    const std::int64_t kept = selected ? selected->id : 0;
    sheets_ = std::move(sheets);
    table_->clearContents();
    table_->setRowCount(static_cast<int>(sheets_.size()));
    for (std::size_t r = 0; r < sheets_.size(); ++r) {
        const SheetEntry& e = sheets_[r];
        const std::string cells[] = {
            e.sent_at, e.sheet.serial, e.sheet.printer, paper_text(e.sheet), sheet_state_text(e.state), e.reason};
        for (std::size_t c = 0; c < HISTORY_COLUMNS.size(); ++c)
            table_->setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(qs(cells[c])));
        if (e.id == kept)
            table_->selectRow(static_cast<int>(r));
    }
    // Falls back to the first row when nothing was selected before or the kept sheet is no longer
    // listed.
    if (!table_->selectionModel()->hasSelection() && !sheets_.empty())
        table_->selectRow(0);
    empty_->setVisible(sheets_.empty());
    // Called directly, since an empty list selects no row whose signal could switch the buttons
    // off.
    update_buttons();
}

const SheetEntry* PrintHistoryWindow::selected_sheet() const
{
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return nullptr;
    const auto row = static_cast<std::size_t>(rows.front().row());
    // A row beyond the vector counts as no selection instead of being read.
    return row < sheets_.size() ? &sheets_[row] : nullptr;
}

// Does nothing without a selected sheet. The sheet's id is used before load(), which invalidates
// the pointer and selects the same sheet again by id. If the write throws, the list is not
// reloaded and judged() is not emitted.
void PrintHistoryWindow::mark(SheetState judged_state)
{
    const SheetEntry* sheet = selected_sheet();
    if (!sheet)
        return;
    RegisterSheetLog(DB_PATH).sheet_judged(sheet->id, judged_state);
    load();
    emit judged();
}

// A printed sheet enables both buttons, a good one only Spoiled, and a spoiled one only Good. Any
// other state, or no selected row, disables both.
void PrintHistoryWindow::update_buttons()
{
    const SheetEntry* sheet = selected_sheet();
    const bool can = sheet && judgeable(sheet->state);
    good_->setEnabled(can && sheet->state != SheetState::good);
    spoiled_->setEnabled(can && sheet->state != SheetState::spoiled);
}

void PrintHistoryWindow::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is ignored, but Escape with Shift, Ctrl or Alt goes on to the base class.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace bank_draft
