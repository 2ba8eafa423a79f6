#include "layout_editor.h"

#include "layout_canvas.h"
#include "preview_canvas.h"
#include "errors.h"
#include "render/bill_size.h"
#include "render/field_names.h"
#include "render/raster.h"
#include "store/draft_view.h"
#include "translations.h"
#include "widgets/command_guard.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"
#include "widgets/window_placement.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>

#include <cmath>
#include <string_view>
#include <unordered_set>

namespace bank_draft {

// One change on the undo stack. Changes of one field's values in a row (the
// steps of a spin box) merge into one, and so do its arrow-key nudges in a
// row; a run that comes back to where it started leaves no step at all.
class LayoutEditCommand : public QUndoCommand {
public:
    using Merge = LayoutEditor::Merge;

    LayoutEditCommand(LayoutEditor& editor, LayoutEdit edit, Merge merge)
        : editor_(editor), edit_(std::move(edit)), merge_(merge) {}

    void redo() override
    {
        editor_.doc_.apply(edit_);
        editor_.edited(edit_, false);
    }
    void undo() override
    {
        editor_.doc_.revert(edit_);
        editor_.edited(edit_, true);
    }
    int id() const override { return static_cast<int>(merge_); }
    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* o = static_cast<const LayoutEditCommand*>(other);
        if (edit_.kind != LayoutEdit::Kind::change || o->edit_.kind != LayoutEdit::Kind::change ||
            o->edit_.index != edit_.index)
            return false;
        edit_.after = o->edit_.after;
        setObsolete(edit_.after == edit_.before);
        return true;
    }

private:
    LayoutEditor& editor_;
    LayoutEdit edit_;
    Merge merge_;
};

namespace {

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

QPushButton* button(QWidget* parent, const char* name, const char* key)
{
    auto* b = new QPushButton(qs(t(key)), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QString mm_text(double v) { return QString::number(v, 'f', 1); }

// The wheel's zoom step per notch.
constexpr double WHEEL_ZOOM = 1.15;

}  // namespace

LayoutEditor::LayoutEditor(LayoutDocument document, const QString& path, const DraftView& record, QWidget* parent)
    : QDialog(parent), doc_(std::move(document)), path_(path)
{
    setObjectName(QStringLiteral("layout_editor"));
    setSizeGripEnabled(true);
    stack_ = new QUndoStack(this);

    canvas_ = new LayoutCanvas(doc_, this);
    canvas_->setObjectName(QStringLiteral("layout_canvas"));
    canvas_->set_record(record);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("layout_scroll"));
    scroll_->setWidget(canvas_);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);

    auto* panel = new QWidget(this);
    panel->setFixedWidth(300);
    auto* side = new QVBoxLayout(panel);
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(new QLabel(qs(t("editor_fields")), panel));
    fields_ = new QListWidget(panel);
    fields_->setObjectName(QStringLiteral("layout_fields"));
    side->addWidget(fields_, 1);

    auto* form = new QFormLayout;
    x_ = spin(panel, "layout_x", -LAYOUT_MAX_MM, LAYOUT_MAX_MM, 2, 0.1);
    y_ = spin(panel, "layout_y", -LAYOUT_MAX_MM, LAYOUT_MAX_MM, 2, 0.1);
    size_ = spin(panel, "layout_size", LAYOUT_MIN_SIZE, LAYOUT_MAX_SIZE, 1, 0.5);
    bold_ = new QCheckBox(qs(t("editor_bold")), panel);
    bold_->setObjectName(QStringLiteral("layout_bold"));
    // 0 stands for no limit: a width is always above 0.
    max_width_ = spin(panel, "layout_max_width", 0, LAYOUT_MAX_MM, 1, 1.0);
    max_width_->setSpecialValueText(qs(t("editor_no_limit")));
    form->addRow(qs(t("editor_x")), x_);
    form->addRow(qs(t("editor_y")), y_);
    form->addRow(qs(t("editor_size")), size_);
    form->addRow(QString(), bold_);
    form->addRow(qs(t("editor_max_width")), max_width_);
    side->addLayout(form);
    position_ = new QLabel(panel);
    position_->setObjectName(QStringLiteral("layout_position"));
    side->addWidget(position_);

    auto* add_row = new QHBoxLayout;
    add_key_ = new QComboBox(panel);
    add_key_->setObjectName(QStringLiteral("layout_add_key"));
    auto* add = button(panel, "layout_add", "editor_add");
    add_row->addWidget(add_key_, 1);
    add_row->addWidget(add);
    side->addLayout(add_row);
    remove_ = button(panel, "layout_remove", "editor_remove");
    side->addWidget(remove_);
    auto* background = button(panel, "layout_background", "editor_background");
    side->addWidget(background);
    scan_problem_ = new QLabel(panel);
    scan_problem_->setObjectName(QStringLiteral("layout_scan_problem"));
    scan_problem_->setWordWrap(true);
    scan_problem_->setStyleSheet(QStringLiteral("color: red"));
    side->addWidget(scan_problem_);

    auto pair = [&](QPushButton* a, QPushButton* b) {
        auto* row = new QHBoxLayout;
        row->addWidget(a);
        row->addWidget(b);
        side->addLayout(row);
    };
    auto* undo = button(panel, "layout_undo", "editor_undo");
    auto* redo = button(panel, "layout_redo", "editor_redo");
    pair(undo, redo);
    auto* fit = button(panel, "layout_zoom_fit", "editor_zoom_fit");
    auto* actual = button(panel, "layout_zoom_actual", "editor_zoom_actual");
    pair(fit, actual);
    side->addSpacing(12);
    auto* save_button = button(panel, "layout_save", "editor_save");
    auto* save_as_button = button(panel, "layout_save_as", "editor_save_as");
    pair(save_button, save_as_button);
    auto* close = button(panel, "layout_close", "editor_close");
    side->addWidget(close);

    auto* outer = new QHBoxLayout(this);
    outer->addWidget(scroll_, 1);
    outer->addWidget(panel);

    // Keys of the window, whichever part has the focus.
    auto action = [&](const QKeySequence& keys, auto slot) {
        auto* a = new QAction(this);
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, slot);
    };
    action(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { stack_->undo(); });
    action(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { stack_->redo(); });
    action(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { zoom_to_fit(); });
    action(QKeySequence(Qt::CTRL | Qt::Key_1), [this] { zoom_actual_size(); });
    action(QKeySequence::Save, [this] { run_command(this, [this] { save(); }); });
    undo->setToolTip(QStringLiteral("Ctrl+Z"));
    redo->setToolTip(QStringLiteral("Ctrl+Shift+Z"));
    fit->setToolTip(QStringLiteral("Ctrl+0"));
    actual->setToolTip(QStringLiteral("Ctrl+1"));
    save_button->setToolTip(QStringLiteral("Ctrl+S"));

    connect(undo, &QPushButton::clicked, stack_, &QUndoStack::undo);
    connect(redo, &QPushButton::clicked, stack_, &QUndoStack::redo);
    connect(stack_, &QUndoStack::canUndoChanged, undo, &QPushButton::setEnabled);
    connect(stack_, &QUndoStack::canRedoChanged, redo, &QPushButton::setEnabled);
    undo->setEnabled(false);
    redo->setEnabled(false);
    connect(stack_, &QUndoStack::cleanChanged, this, [this] { set_title(); });
    connect(fit, &QPushButton::clicked, this, [this] { zoom_to_fit(); });
    connect(actual, &QPushButton::clicked, this, [this] { zoom_actual_size(); });
    connect(add, &QPushButton::clicked, this, [this] { run_command(this, [this] { add_field(); }); });
    connect(remove_, &QPushButton::clicked, this, [this] { remove_field(); });
    connect(background, &QPushButton::clicked, this, [this] { run_command(this, [this] { choose_background(); }); });
    connect(save_button, &QPushButton::clicked, this, [this] { run_command(this, [this] { save(); }); });
    connect(save_as_button, &QPushButton::clicked, this, [this] { run_command(this, [this] { save_as(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    connect(fields_, &QListWidget::currentRowChanged, this, [this](int row) {
        canvas_->set_selected(row < 0 ? std::nullopt : std::optional<std::size_t>(row));
    });
    connect(canvas_, &LayoutCanvas::selected_changed, this, [this](std::optional<std::size_t> index) {
        fields_->setCurrentRow(index ? static_cast<int>(*index) : -1);
        show_values();
    });
    connect(canvas_, &LayoutCanvas::dragging, this, [this](double x, double y) {
        position_->setText(qs(t("editor_position", {{"x", ss(mm_text(x))}, {"y", ss(mm_text(y))}})));
    });
    connect(canvas_, &LayoutCanvas::moved, this,
            [this](std::size_t index, double dx, double dy) { push(doc_.move(index, dx, dy), Merge::none); });
    connect(canvas_, &LayoutCanvas::width_dragged, this, [this](std::size_t index, double width) {
        FieldPlacement f = doc_.fields()[index];
        f.max_width_mm = width;
        push(doc_.change(index, f), Merge::none);
    });
    connect(canvas_, &LayoutCanvas::nudged, this, [this](double dx, double dy) {
        if (auto i = canvas_->selected())
            push(doc_.move(*i, dx, dy), Merge::nudges);
    });
    connect(canvas_, &LayoutCanvas::zoom_steps, this,
            [this](double steps) { canvas_->set_zoom(canvas_->zoom() * std::pow(WHEEL_ZOOM, steps)); });
    // Each box sets only its own value: the others show theirs rounded.
    connect(x_, &QDoubleSpinBox::valueChanged, this, [this](double v) { change_field([v](auto& f) { f.x_mm = v; }); });
    connect(y_, &QDoubleSpinBox::valueChanged, this, [this](double v) { change_field([v](auto& f) { f.y_mm = v; }); });
    connect(size_, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { change_field([v](auto& f) { f.size = v; }); });
    connect(bold_, &QCheckBox::toggled, this, [this](bool v) { change_field([v](auto& f) { f.bold = v; }); });
    connect(max_width_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        // 0 stands for no limit.
        change_field([v](auto& f) { f.max_width_mm = v > 0 ? std::optional<double>(v) : std::nullopt; });
    });

    for (const FieldPlacement& f : doc_.fields())
        fields_->addItem(field_item(f.key));
    fill_add_keys();
    load_background();
    select(doc_.fields().empty() ? std::nullopt : std::optional<std::size_t>(0));
    show_values();
    on_disk_ = LayoutFileStamp::of(ss(path_));
    set_title();
    const QSize want(1180, 720);
    const QSize fitted = want.boundedTo(available_area(this).size() - kWindowFrame);
    place_centred(this, fitted.width(), fitted.height());
}

LayoutEditor::~LayoutEditor()
{
    // The parts are deleted after the document: what they emit on the way
    // (the list's row, the canvas's selection) must not reach it.
    for (QObject* part : findChildren<QObject*>())
        QObject::disconnect(part, nullptr, this, nullptr);
}

bool LayoutEditor::has_unsaved_changes() const { return !stack_->isClean(); }

void LayoutEditor::set_title()
{
    setWindowTitle(qs(t("editor_title", {{"path", ss(path_)}})) + QStringLiteral(" [*]"));
    setWindowModified(has_unsaved_changes());
}

void LayoutEditor::push(const LayoutEdit& edit, Merge merge)
{
    stack_->push(new LayoutEditCommand(*this, edit, merge));
}

void LayoutEditor::select(std::optional<std::size_t> index) { canvas_->set_selected(index); }

QListWidgetItem* LayoutEditor::field_item(const std::string& key)
{
    auto* item = new QListWidgetItem(qs(layout_field_name(key)));
    item->setToolTip(qs(key));  // as the file writes it
    return item;
}

void LayoutEditor::fill_add_keys()
{
    std::unordered_set<std::string_view> placed;
    for (const FieldPlacement& f : doc_.fields())
        placed.insert(f.key);
    add_key_->clear();
    for (const std::string& key : layout_field_keys())
        if (!placed.count(key))
            add_key_->addItem(qs(layout_field_name(key)), qs(key));
}

void LayoutEditor::edited(const LayoutEdit& e, bool undone)
{
    using Kind = LayoutEdit::Kind;
    // Only what the edit touched is shown again: a layout may hold thousands
    // of fields.
    std::optional<std::size_t> selection = e.index;
    if (e.kind == Kind::change) {
        canvas_->field_changed(e.index);
    } else if (e.kind == Kind::image) {
        load_background();
        selection = canvas_->selected();
    } else {
        const bool inserted = (e.kind == Kind::add) != undone;
        {
            const QSignalBlocker quiet(fields_);
            if (inserted) {
                canvas_->field_inserted(e.index);
                fields_->insertItem(static_cast<int>(e.index), field_item(doc_.fields()[e.index].key));
            } else {
                canvas_->field_removed(e.index);
                delete fields_->takeItem(static_cast<int>(e.index));
                selection.reset();
            }
            fill_add_keys();
        }
    }
    {
        const QSignalBlocker quiet(fields_);
        fields_->setCurrentRow(selection ? static_cast<int>(*selection) : -1);
    }
    canvas_->set_selected(selection);
    show_values();
}

void LayoutEditor::show_values()
{
    const auto index = canvas_->selected();
    syncing_ = true;
    for (QWidget* w : std::initializer_list<QWidget*>{x_, y_, size_, bold_, max_width_, remove_})
        w->setEnabled(index.has_value());
    if (index) {
        const FieldPlacement& f = doc_.fields()[*index];
        x_->setValue(f.x_mm);
        y_->setValue(f.y_mm);
        size_->setValue(f.size);
        bold_->setChecked(f.bold);
        max_width_->setValue(f.max_width_mm.value_or(0.0));
        position_->setText(qs(t("editor_position", {{"x", ss(mm_text(f.x_mm))}, {"y", ss(mm_text(f.y_mm))}})));
    } else {
        position_->clear();
    }
    syncing_ = false;
}

void LayoutEditor::change_field(const std::function<void(FieldPlacement&)>& set)
{
    const auto index = canvas_->selected();
    if (syncing_ || !index)
        return;
    FieldPlacement f = doc_.fields()[*index];
    set(f);
    push(doc_.change(*index, f), Merge::values);
}

void LayoutEditor::add_field()
{
    if (add_key_->currentIndex() < 0)
        return;
    push(doc_.add(ss(add_key_->currentData().toString())), Merge::none);
    canvas_->setFocus();
}

void LayoutEditor::remove_field()
{
    if (auto index = canvas_->selected())
        push(doc_.remove(*index), Merge::none);
}

void LayoutEditor::choose_background()
{
    const QString dir = doc_.image().empty() ? QFileInfo(path_).absolutePath()
                                             : QFileInfo(qs(doc_.image())).absolutePath();
    const QString chosen = dialogs().open_file_name(
        this, qs(t("editor_choose_scan")), dir,
        {QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff *.pnm)"),
         QStringLiteral("All files (*.*)")});
    if (chosen.isEmpty())
        return;
    // Refused here, not at the next preview.
    decode_image(read_background_image(ss(chosen)));
    push(doc_.set_image(ss(QFileInfo(chosen).absoluteFilePath())), Merge::none);
}

void LayoutEditor::load_background()
{
    if (scan_of_ == doc_.image())
        return;
    scan_of_ = doc_.image();
    scan_problem_->clear();
    if (doc_.image().empty()) {
        canvas_->set_background(QImage());
        return;
    }
    try {
        canvas_->set_background(to_qimage(decode_image(read_background_image(doc_.image()))));
    } catch (const Error& e) {
        canvas_->set_background(QImage());
        scan_problem_->setText(qs(t("editor_scan_unreadable", {{"reason", e.what()}})));
    }
}

void LayoutEditor::zoom_to_fit()
{
    const QSize view = scroll_->viewport()->size();
    canvas_->set_zoom(std::min((view.width() - 2) / BILL_PDF_WIDTH_MM, (view.height() - 2) / BILL_PDF_HEIGHT_MM));
}

void LayoutEditor::zoom_actual_size() { canvas_->set_zoom(logicalDpiX() / 25.4); }

void LayoutEditor::write_to(const QString& path)
{
    on_disk_ = LayoutFileStamp::written(doc_.save(ss(path)));
    stack_->setClean();
    emit saved(path);
}

void LayoutEditor::save()
{
    // Another window or program may have written the file since: its work is
    // not replaced unasked.
    if (!LayoutFileStamp::of(ss(path_)).same_as(on_disk_) &&
        !dialogs().ask_yes_no(this, qs(t("editor_title", {{"path", ss(path_)}})),
                              qs(t("editor_file_changed", {{"path", ss(path_)}}))))
        return;
    write_to(path_);
}

void LayoutEditor::save_as()
{
    const QString chosen = dialogs().save_file_name(this, qs(t("editor_save_as_title")), path_,
                                                    {QStringLiteral("JSON files (*.json)")});
    if (chosen.isEmpty())
        return;
    write_to(chosen);
    path_ = chosen;
    set_title();
    emit saved_as(chosen);
}

bool LayoutEditor::may_close()
{
    if (!has_unsaved_changes())
        return true;
    switch (dialogs().ask_save_discard(this, qs(t("editor_title", {{"path", ss(path_)}})),
                                       qs(t("editor_close_changes")))) {
    case Dialogs::Unsaved::discard: return true;
    case Dialogs::Unsaved::cancel: return false;
    case Dialogs::Unsaved::save: break;
    }
    // A save that failed or was called off keeps the window open.
    run_command(this, [this] { save(); });
    return !has_unsaved_changes();
}

void LayoutEditor::reject()
{
    if (may_close())
        QDialog::reject();
}

void LayoutEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!fitted_) {
        fitted_ = true;
        zoom_to_fit();
    }
}

}  // namespace bank_draft
