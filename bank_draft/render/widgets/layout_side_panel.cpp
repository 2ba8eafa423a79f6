/*
 * Builds the editor's column of widgets and carries values both ways between those boxes and
 * whoever owns the panel. User input leaves as signals: each plain box sends its own value, while
 * any change to the cell boxes goes through tell_cells, which reads them all into one CellSpec.
 * Values coming in are kept from echoing back in two ways: syncing_ is raised while boxes are
 * filled, and a QSignalBlocker covers the field list while it is changed. A new box needs the same
 * guard in its handler, or showing a field would count as an edit.
 */
#include "layout_side_panel.h"

#include "render/field_names.h"
#include "translations.h"
#include "widgets/qt_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <string_view>
#include <unordered_set>

namespace bank_draft {
namespace {

constexpr int kPanelWidth = 300;

// With keyboard tracking off, valueChanged waits until typing is finished: entering 125 reports
// 125 once and not 1, 12 and 125, each of which would go out as a change of its own.
QDoubleSpinBox* spin(QWidget* parent, const char* name, double low, double high, int decimals, double step)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(low, high);
    s->setDecimals(decimals);
    s->setSingleStep(step);
    s->setKeyboardTracking(false);
    return s;
}

// `key` is looked up in the translations, while `tip` is shown as it stands. Auto-default is off
// because push buttons inside a QDialog have it on, and Return pressed in a number box would then
// click one of them.
QPushButton* button(QWidget* parent, const char* name, const char* key, const char* tip = nullptr)
{
    auto* b = new QPushButton(qs(t(key)), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    if (tip)
        b->setToolTip(QString::fromLatin1(tip));
    return b;
}

QString mm_text(double v) { return QString::number(v, 'f', 1); }

// A row new to cells: ten boxes of 5 mm, to be set to the form's.
constexpr int kNewCellCount = 10;
constexpr double kNewCellPitch = 5.0;

// Writes the groups in the form cells_read splits again: {4, 4, 2} becomes "4 4 2". No groups give
// an empty text, which reads back as no groups.
QString groups_text(const std::vector<int>& groups)
{
    QStringList parts;
    for (int g : groups)
        parts << QString::number(g);
    return parts.join(QLatin1Char(' '));
}

// The item has no parent here; the list it is added to takes ownership.
QListWidgetItem* field_item(const std::string& key)
{
    auto* item = new QListWidgetItem(qs(layout_field_name(key)));
    item->setToolTip(qs(key));  // as the file writes it
    return item;
}

}  // namespace

// The order of the calls is the order on screen, from top to bottom. Signals are connected last,
// after the boxes have their ranges and items, so that setting those up runs no handler.
LayoutSidePanel::LayoutSidePanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("layout_side_panel"));
    setFixedWidth(kPanelWidth);
    auto* side = new QVBoxLayout(this);
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(new QLabel(qs(t("editor_fields")), this));
    fields_ = new QListWidget(this);
    fields_->setObjectName(QStringLiteral("layout_fields"));
    side->addWidget(fields_, 1);

    auto* form = new QFormLayout;
    // Positions may be negative, so the range is the same on both sides of zero.
    x_ = spin(this, "layout_x", -LAYOUT_MAX_MM, LAYOUT_MAX_MM, 2, 0.1);
    y_ = spin(this, "layout_y", -LAYOUT_MAX_MM, LAYOUT_MAX_MM, 2, 0.1);
    size_ = spin(this, "layout_size", LAYOUT_MIN_SIZE, LAYOUT_MAX_SIZE, 1, 0.5);
    bold_ = new QCheckBox(qs(t("editor_bold")), this);
    bold_->setObjectName(QStringLiteral("layout_bold"));
    // 0 stands for no limit: a width is always above 0.
    max_width_ = spin(this, "layout_max_width", 0, LAYOUT_MAX_MM, 1, 1.0);
    // Qt shows the special text in place of the number when the box is at its minimum, here 0.
    max_width_->setSpecialValueText(qs(t("editor_no_limit")));
    form->addRow(qs(t("editor_x")), x_);
    form->addRow(qs(t("editor_y")), y_);
    form->addRow(qs(t("editor_size")), size_);
    form->addRow(QString(), bold_);
    form->addRow(qs(t("editor_max_width")), max_width_);
    side->addLayout(form);
    position_ = new QLabel(this);
    position_->setObjectName(QStringLiteral("layout_position"));
    side->addWidget(position_);

    // The form's own boxes: one character to each.
    cells_on_ = new QCheckBox(qs(t("editor_cells")), this);
    cells_on_->setObjectName(QStringLiteral("layout_cells"));
    cells_count_ = new QSpinBox(this);
    cells_count_->setObjectName(QStringLiteral("layout_cells_count"));
    cells_count_->setRange(1, CELLS_MAX_COUNT);
    cells_count_->setKeyboardTracking(false);
    cells_pitch_ = spin(this, "layout_cells_pitch", CELLS_MIN_PITCH_MM, CELLS_MAX_PITCH_MM, 2, 0.1);
    cells_groups_ = new QLineEdit(this);
    cells_groups_->setObjectName(QStringLiteral("layout_cells_groups"));
    cells_groups_->setPlaceholderText(qs(t("editor_cells_groups_hint")));
    cells_gap_ = spin(this, "layout_cells_gap", 0, 100, 2, 0.1);
    cells_align_ = new QComboBox(this);
    cells_align_->setObjectName(QStringLiteral("layout_cells_align"));
    cells_align_->addItem(qs(t("editor_cells_left")));
    cells_align_->addItem(qs(t("editor_cells_right")));
    cells_skip_ = new QLineEdit(this);
    cells_skip_->setObjectName(QStringLiteral("layout_cells_skip"));
    auto* cells_form = new QFormLayout;
    cells_form->addRow(QString(), cells_on_);
    cells_form->addRow(qs(t("editor_cells_count")), cells_count_);
    cells_form->addRow(qs(t("editor_cells_pitch")), cells_pitch_);
    cells_form->addRow(qs(t("editor_cells_groups")), cells_groups_);
    cells_form->addRow(qs(t("editor_cells_gap")), cells_gap_);
    cells_form->addRow(qs(t("editor_cells_align")), cells_align_);
    cells_form->addRow(qs(t("editor_cells_skip")), cells_skip_);
    side->addLayout(cells_form);
    cells_problem_ = new QLabel(this);
    cells_problem_->setObjectName(QStringLiteral("layout_cells_problem"));
    cells_problem_->setWordWrap(true);
    cells_problem_->setStyleSheet(QStringLiteral("color: red"));
    side->addWidget(cells_problem_);

    sheet_width_ = spin(this, "layout_sheet_width", SHEET_MIN_MM, SHEET_MAX_MM, 1, 1.0);
    sheet_height_ = spin(this, "layout_sheet_height", SHEET_MIN_MM, SHEET_MAX_MM, 1, 1.0);
    auto* sheet_row = new QHBoxLayout;
    sheet_row->addWidget(new QLabel(qs(t("editor_sheet")), this));
    sheet_row->addWidget(sheet_width_, 1);
    sheet_row->addWidget(new QLabel(QStringLiteral("x"), this));
    sheet_row->addWidget(sheet_height_, 1);
    side->addLayout(sheet_row);

    auto* add_row = new QHBoxLayout;
    add_key_ = new QComboBox(this);
    add_key_->setObjectName(QStringLiteral("layout_add_key"));
    auto* add = button(this, "layout_add", "editor_add");
    add_row->addWidget(add_key_, 1);
    add_row->addWidget(add);
    side->addLayout(add_row);
    remove_ = button(this, "layout_remove", "editor_remove");
    side->addWidget(remove_);
    auto* background = button(this, "layout_background", "editor_background");
    side->addWidget(background);
    scan_problem_ = new QLabel(this);
    scan_problem_->setObjectName(QStringLiteral("layout_scan_problem"));
    scan_problem_->setWordWrap(true);
    scan_problem_->setStyleSheet(QStringLiteral("color: red"));
    side->addWidget(scan_problem_);

    // Puts two buttons side by side in a row of their own, below what `side` holds so far.
    auto pair = [&](QPushButton* a, QPushButton* b) {
        auto* row = new QHBoxLayout;
        row->addWidget(a);
        row->addWidget(b);
        side->addLayout(row);
    };
    // The tooltips name the editor window's keys.
    undo_ = button(this, "layout_undo", "editor_undo", "Ctrl+Z");
    redo_ = button(this, "layout_redo", "editor_redo", "Ctrl+Shift+Z");
    pair(undo_, redo_);
    auto* fit = button(this, "layout_zoom_fit", "editor_zoom_fit", "Ctrl+0");
    auto* actual = button(this, "layout_zoom_actual", "editor_zoom_actual", "Ctrl+1");
    pair(fit, actual);
    side->addSpacing(12);
    auto* save = button(this, "layout_save", "editor_save", "Ctrl+S");
    auto* save_as = button(this, "layout_save_as", "editor_save_as");
    pair(save, save_as);
    auto* close = button(this, "layout_close", "editor_close");
    side->addWidget(close);
    // Both stay off until set_can_undo or set_can_redo turns them on.
    undo_->setEnabled(false);
    redo_->setEnabled(false);

    connect(undo_, &QPushButton::clicked, this, &LayoutSidePanel::undo_requested);
    connect(redo_, &QPushButton::clicked, this, &LayoutSidePanel::redo_requested);
    connect(fit, &QPushButton::clicked, this, &LayoutSidePanel::zoom_fit_requested);
    connect(actual, &QPushButton::clicked, this, &LayoutSidePanel::zoom_actual_requested);
    // The index is -1 when the box is empty, as when each known key is already placed. The signal
    // carries the item's data, which is the key, and not the translated name the user sees.
    connect(add, &QPushButton::clicked, this, [this] {
        if (add_key_->currentIndex() >= 0)
            emit add_requested(add_key_->currentData().toString());
    });
    connect(remove_, &QPushButton::clicked, this, &LayoutSidePanel::remove_requested);
    connect(background, &QPushButton::clicked, this, &LayoutSidePanel::background_requested);
    connect(save, &QPushButton::clicked, this, &LayoutSidePanel::save_requested);
    connect(save_as, &QPushButton::clicked, this, &LayoutSidePanel::save_as_requested);
    connect(close, &QPushButton::clicked, this, &LayoutSidePanel::close_requested);

    // Qt reports row -1 when no row is current, which becomes nullopt. The methods that change the
    // list block its signals, so this runs for the user's own moves and not for set_current.
    connect(fields_, &QListWidget::currentRowChanged, this,
            [this](int row) { emit current_changed(row < 0 ? std::nullopt : std::optional<std::size_t>(row)); });
    // Here and in the handlers below, syncing_ tells a value being shown from one the user
    // entered. Without the test, showing 12.346 would send back the box's rounded 12.35 as an
    // edit.
    connect(x_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!syncing_)
            emit x_set(v);
    });
    connect(y_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!syncing_)
            emit y_set(v);
    });
    connect(size_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!syncing_)
            emit size_set(v);
    });
    connect(bold_, &QCheckBox::toggled, this, [this](bool v) {
        if (!syncing_)
            emit bold_set(v);
    });
    // A value of 0 goes out as nullopt, 45 as 45.0; show_values does the reverse with
    // value_or(0.0).
    connect(max_width_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!syncing_)
            emit max_width_set(v > 0 ? std::optional<double>(v) : std::nullopt);
    });
    connect(cells_on_, &QCheckBox::toggled, this, [this] { tell_cells(); });
    connect(cells_count_, &QSpinBox::valueChanged, this, [this] { tell_cells(); });
    connect(cells_pitch_, &QDoubleSpinBox::valueChanged, this, [this] { tell_cells(); });
    // The two text boxes report on editingFinished (Return, or focus leaving the box), so a
    // half-typed list of groups is not sent at each key.
    connect(cells_groups_, &QLineEdit::editingFinished, this, [this] { tell_cells(); });
    connect(cells_gap_, &QDoubleSpinBox::valueChanged, this, [this] { tell_cells(); });
    connect(cells_align_, &QComboBox::currentIndexChanged, this, [this] { tell_cells(); });
    connect(cells_skip_, &QLineEdit::editingFinished, this, [this] { tell_cells(); });
    // Both sides go out together even if only one was changed, so both boxes must hold current
    // values before this may emit.
    auto tell_sheet = [this] {
        if (!syncing_)
            emit sheet_set(SheetSize{sheet_width_->value(), sheet_height_->value()});
    };
    connect(sheet_width_, &QDoubleSpinBox::valueChanged, this, tell_sheet);
    connect(sheet_height_, &QDoubleSpinBox::valueChanged, this, tell_sheet);
}

// Builds the spec from the boxes alone, with nothing remembered from the field shown before. An
// unticked box gives nullopt, whatever the other boxes hold.
std::optional<CellSpec> LayoutSidePanel::cells_read() const
{
    if (!cells_on_->isChecked())
        return std::nullopt;
    CellSpec c;
    c.count = cells_count_->value();
    c.pitch_mm = cells_pitch_->value();
    // Whole numbers apart by blanks or commas; anything else is a group of
    // 0, which the editor refuses with the reader's own words.
    for (const QString& part :
         cells_groups_->text().split(QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts)) {
        // "4, 4 2" gives {4, 4, 2} and "4 x" gives {4, 0}. The bad part is kept as 0 and not
        // dropped, since dropping it would turn a typing mistake into a different valid list.
        bool ok = false;
        const int g = part.toInt(&ok);
        c.groups.push_back(ok ? g : 0);
    }
    c.group_gap_mm = cells_gap_->value();
    c.align = cells_align_->currentIndex() == 1 ? CellSpec::Align::right : CellSpec::Align::left;
    c.skip = ss(cells_skip_->text());
    return c;
}

// Shared by all the cell boxes. Passing true is right because the cell boxes are disabled while no
// field is selected, so a change by the user implies a selected field. The boxes are enabled
// first, so that they already match the tick when the listener hears of it.
void LayoutSidePanel::tell_cells()
{
    if (syncing_)
        return;
    enable_cells(true);
    emit cells_set(cells_read());
}

// Reads the tick in cells_on_, so call it after that box is set. With no field selected everything
// here is off; with one, either the cell boxes or the maximum width can be edited, never both.
void LayoutSidePanel::enable_cells(bool field_selected)
{
    cells_on_->setEnabled(field_selected);
    const bool on = field_selected && cells_on_->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{cells_count_, cells_pitch_, cells_groups_, cells_gap_,
                                                      cells_align_, cells_skip_})
        w->setEnabled(on);
    // A row of cells is as wide as its boxes.
    max_width_->setEnabled(field_selected && !on);
}

// The text stays until the next call here or to show_values, which clears it; a refusal has to be
// shown after the values are refreshed, not before.
void LayoutSidePanel::show_cells_problem(const QString& text) { cells_problem_->setText(text); }

void LayoutSidePanel::show_sheet(const SheetSize& sheet)
{
    // Without the flag, setting the width would emit a sheet of the new width and the old height.
    syncing_ = true;
    sheet_width_->setValue(sheet.width_mm);
    sheet_height_->setValue(sheet.height_mm);
    syncing_ = false;
}

// Clearing also drops the current row, and with signals blocked nobody hears of it. The caller has
// to put the selection back with set_current.
void LayoutSidePanel::show_fields(const std::vector<FieldPlacement>& fields)
{
    const QSignalBlocker quiet(fields_);
    fields_->clear();
    for (const FieldPlacement& f : fields)
        fields_->addItem(field_item(f.key));
}

void LayoutSidePanel::insert_field(std::size_t index, const std::string& key)
{
    const QSignalBlocker quiet(fields_);
    fields_->insertItem(static_cast<int>(index), field_item(key));
}

// takeItem hands the item over to the caller, so it must be deleted here. For a row that does not
// exist it returns null, and the delete does nothing.
void LayoutSidePanel::remove_field(std::size_t index)
{
    const QSignalBlocker quiet(fields_);
    delete fields_->takeItem(static_cast<int>(index));
}

// Changes the highlighted row only; the boxes follow when show_values is called. Row -1 means no
// selection.
void LayoutSidePanel::set_current(std::optional<std::size_t> index)
{
    const QSignalBlocker quiet(fields_);
    fields_->setCurrentRow(index ? static_cast<int>(*index) : -1);
}

// Fills the boxes from `f`, or disables them when it is null. It keeps no pointer to the field, so
// `f` need only live for the call.
void LayoutSidePanel::show_values(const FieldPlacement* f)
{
    syncing_ = true;
    for (QWidget* w : std::initializer_list<QWidget*>{x_, y_, size_, bold_, max_width_, remove_})
        w->setEnabled(f != nullptr);
    if (f) {
        x_->setValue(f->x_mm);
        y_->setValue(f->y_mm);
        size_->setValue(f->size);
        bold_->setChecked(f->bold);
        max_width_->setValue(f->max_width_mm.value_or(0.0));
        show_position(f->x_mm, f->y_mm);
        // A field without cells still gets the starting values in its disabled boxes. Ticking the
        // cells box then makes tell_cells send a complete spec at once: 10 boxes of 5 mm, no
        // groups, no gap, aligned left.
        const CellSpec c =
            f->cells.value_or(CellSpec{kNewCellCount, kNewCellPitch, {}, 0.0, CellSpec::Align::left, {}});
        cells_on_->setChecked(f->cells.has_value());
        cells_count_->setValue(c.count);
        cells_pitch_->setValue(c.pitch_mm);
        cells_groups_->setText(groups_text(c.groups));
        cells_gap_->setValue(c.group_gap_mm);
        cells_align_->setCurrentIndex(c.align == CellSpec::Align::right ? 1 : 0);
        cells_skip_->setText(qs(c.skip));
    } else {
        position_->clear();
        cells_on_->setChecked(false);
    }
    cells_problem_->clear();
    // Needed because tell_cells returns early while syncing_ is set, so the tick set above has
    // enabled or disabled nothing yet.
    enable_cells(f != nullptr);
    syncing_ = false;
}

// Changes the label and leaves the x and y boxes alone, so it emits nothing and needs no syncing_.
// One decimal is shown: 12.34 reads as 12.3.
void LayoutSidePanel::show_position(double x_mm, double y_mm)
{
    position_->setText(qs(t("editor_position", {{"x", ss(mm_text(x_mm))}, {"y", ss(mm_text(y_mm))}})));
}

// Refills the whole list, so call it again after a field is added or removed. The set holds views
// into the keys of `placed`, which is fine as it does not outlive the call.
void LayoutSidePanel::offer_keys(const std::vector<FieldPlacement>& placed)
{
    std::unordered_set<std::string_view> taken;
    for (const FieldPlacement& f : placed)
        taken.insert(f.key);
    add_key_->clear();
    for (const std::string& key : layout_field_keys())
        if (!taken.count(key))
            add_key_->addItem(qs(layout_field_name(key)), qs(key));
}

void LayoutSidePanel::show_scan_problem(const QString& text) { scan_problem_->setText(text); }

void LayoutSidePanel::set_can_undo(bool can) { undo_->setEnabled(can); }

void LayoutSidePanel::set_can_redo(bool can) { redo_->setEnabled(can); }

}  // namespace bank_draft
