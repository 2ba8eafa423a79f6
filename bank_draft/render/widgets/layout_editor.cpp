/*
 * Edits a layout document in a dialog with a canvas, a side panel and an undo stack. Input from
 * either part arrives as a signal and becomes a LayoutEdit, which push() wraps in a command; the
 * stack runs its redo() at once, changing the document and calling edited() to refresh both parts.
 * Undo takes the same path in reverse. The stack's clean state stands for what was last saved, and
 * on_disk_ remembers the file as last read or written, so that save() can ask before replacing
 * someone else's work.
 */
#include "layout_editor.h"

#include "errors.h"
#include "layout_canvas.h"
#include "layout_side_panel.h"
#include "preview_canvas.h"
#include "render/bill_size.h"
#include "render/raster.h"
#include "store/draft_view.h"
#include "translations.h"
#include "widgets/command_guard.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"
#include "widgets/window_placement.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QUndoCommand>
#include <QUndoStack>

#include <cmath>

namespace bank_draft {

// One change on the undo stack. Changes of one field's values in a row (the
// steps of a spin box) merge into one, and so do its arrow-key nudges in a
// row; a run that comes back to where it started leaves no step at all.
class LayoutEditCommand : public QUndoCommand {
public:
    using Merge = LayoutEditor::Merge;

    LayoutEditCommand(LayoutEditor& editor, LayoutEdit edit, Merge merge)
        : editor_(editor), edit_(std::move(edit)), merge_(merge) {}

    // QUndoStack::push() calls this too, so it also makes the change the first time. The document
    // goes first because edited() reads the new values from it.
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
    // The stack offers a merge only between neighbouring commands whose ids are equal and not -1,
    // so a run of spin box steps and a run of nudges with different ids stay separate.
    int id() const override { return static_cast<int>(merge_); }
    // By now the newer command has already run, so only the record is joined: steps from 10 to
    // 10.1 and from 10.1 to 10.2 become one from 10 to 10.2. If the second step led back to 10,
    // the command is marked obsolete and the stack drops it.
    bool mergeWith(const QUndoCommand* other) override
    {
        // The cast relies on push() putting no other kind of command on this stack.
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

// The wheel's zoom step per notch.
constexpr double WHEEL_ZOOM = 1.15;

}  // namespace

// The document is moved into doc_ before the body runs, so everything below has to use doc_ and
// not the parameter. The canvas keeps a reference to doc_ and sees each edit without being given a
// copy.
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

    panel_ = new LayoutSidePanel(this);
    auto* outer = new QHBoxLayout(this);
    outer->addWidget(scroll_, 1);
    outer->addWidget(panel_);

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

    connect(panel_, &LayoutSidePanel::undo_requested, stack_, &QUndoStack::undo);
    connect(panel_, &LayoutSidePanel::redo_requested, stack_, &QUndoStack::redo);
    connect(stack_, &QUndoStack::canUndoChanged, panel_, &LayoutSidePanel::set_can_undo);
    connect(stack_, &QUndoStack::canRedoChanged, panel_, &LayoutSidePanel::set_can_redo);
    connect(stack_, &QUndoStack::cleanChanged, this, [this] { set_title(); });
    connect(panel_, &LayoutSidePanel::zoom_fit_requested, this, [this] { zoom_to_fit(); });
    connect(panel_, &LayoutSidePanel::zoom_actual_requested, this, [this] { zoom_actual_size(); });
    connect(panel_, &LayoutSidePanel::add_requested, this,
            [this](const QString& key) { run_command(this, [this, key] { add_field(key); }); });
    connect(panel_, &LayoutSidePanel::remove_requested, this, [this] { remove_field(); });
    connect(panel_, &LayoutSidePanel::background_requested, this,
            [this] { run_command(this, [this] { choose_background(); }); });
    connect(panel_, &LayoutSidePanel::save_requested, this, [this] { run_command(this, [this] { save(); }); });
    connect(panel_, &LayoutSidePanel::save_as_requested, this, [this] { run_command(this, [this] { save_as(); }); });
    connect(panel_, &LayoutSidePanel::close_requested, this, &QDialog::close);

    connect(panel_, &LayoutSidePanel::current_changed, this,
            [this](std::optional<std::size_t> index) { canvas_->set_selected(index); });
    // The panel's current_changed leads to set_selected() and back here. The circle ends because
    // the canvas sends nothing when the index is already the selected one.
    connect(canvas_, &LayoutCanvas::selected_changed, this, [this](std::optional<std::size_t> index) {
        panel_->set_current(index);
        show_values();
    });
    connect(canvas_, &LayoutCanvas::dragging, panel_, &LayoutSidePanel::show_position);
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
    // Steps multiply, so zooming in and out by the same amount cancels out within the canvas's
    // limits: two notches from 4 pixels per millimetre give 4 * 1.15 * 1.15 = 5.29.
    connect(canvas_, &LayoutCanvas::zoom_steps, this,
            [this](double steps) { canvas_->set_zoom(canvas_->zoom() * std::pow(WHEEL_ZOOM, steps)); });
    connect(panel_, &LayoutSidePanel::x_set, this, [this](double v) { change_field([v](auto& f) { f.x_mm = v; }); });
    connect(panel_, &LayoutSidePanel::y_set, this, [this](double v) { change_field([v](auto& f) { f.y_mm = v; }); });
    connect(panel_, &LayoutSidePanel::size_set, this, [this](double v) { change_field([v](auto& f) { f.size = v; }); });
    connect(panel_, &LayoutSidePanel::bold_set, this, [this](bool v) { change_field([v](auto& f) { f.bold = v; }); });
    connect(panel_, &LayoutSidePanel::max_width_set, this,
            [this](std::optional<double> v) { change_field([v](auto& f) { f.max_width_mm = v; }); });
    connect(panel_, &LayoutSidePanel::cells_set, this,
            [this](const std::optional<CellSpec>& cells) { set_cells(cells); });
    // A size equal to the present one is dropped, or it would leave an undo step that changes
    // nothing.
    connect(panel_, &LayoutSidePanel::sheet_set, this, [this](SheetSize sheet) {
        if (sheet != doc_.sheet())
            push(doc_.set_sheet(sheet), Merge::none);
    });

    panel_->show_fields(doc_.fields());
    panel_->offer_keys(doc_.fields());
    panel_->show_sheet(doc_.sheet());
    load_background();
    select(doc_.fields().empty() ? std::nullopt : std::optional<std::size_t>(0));
    // Needed for a layout without fields: selecting nothing when nothing is selected sends no
    // signal, so the panel would not be told to show its empty state.
    show_values();
    // Taken at opening as the state that save() later compares the file with.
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
    // Qt shows the [*] mark as an asterisk while the window is flagged as modified and hides it
    // otherwise.
    setWindowTitle(qs(t("editor_title", {{"path", ss(path_)}})) + QStringLiteral(" [*]"));
    setWindowModified(has_unsaved_changes());
}

// The stack takes ownership of the command and may delete it at once after a merge. When push()
// returns, the document and both views already hold the change.
void LayoutEditor::push(const LayoutEdit& edit, Merge merge)
{
    stack_->push(new LayoutEditCommand(*this, edit, merge));
}

void LayoutEditor::select(std::optional<std::size_t> index) { canvas_->set_selected(index); }

// Runs after the document has changed, in both directions. By default the touched field becomes
// the selection, so an undo also shows where it acted; image and sheet edits keep the selection,
// and a field that disappears clears it.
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
    } else if (e.kind == Kind::sheet) {
        // The scan is stretched over the new size, as the bill stretches it.
        canvas_->sheet_changed();
        panel_->show_sheet(doc_.sheet());
        selection = canvas_->selected();
    } else {
        // Undoing turns an addition into a removal and the other way round: for an undone add this
        // is true != true, hence a removal, and for an undone remove it is false != true, hence an
        // insertion.
        const bool inserted = (e.kind == Kind::add) != undone;
        if (inserted) {
            canvas_->field_inserted(e.index);
            panel_->insert_field(e.index, doc_.fields()[e.index].key);
        } else {
            canvas_->field_removed(e.index);
            panel_->remove_field(e.index);
            selection.reset();
        }
        panel_->offer_keys(doc_.fields());
    }
    panel_->set_current(selection);
    canvas_->set_selected(selection);
    // Called outright, because set_selected() is silent when the index stays the same, as it does
    // for most changes of a field's values.
    show_values();
}

void LayoutEditor::show_values()
{
    const auto index = canvas_->selected();
    // The pointer leads into the document's own list, so it is meant for this call alone; a later
    // edit may move the fields. Null stands for no selection.
    panel_->show_values(index ? &doc_.fields()[*index] : nullptr);
}

void LayoutEditor::change_field(const std::function<void(FieldPlacement&)>& set)
{
    const auto index = canvas_->selected();
    if (!index)
        return;
    // The setter works on a copy, so the document changes only through the command, which can then
    // be undone. Without a selection the input is ignored.
    FieldPlacement f = doc_.fields()[*index];
    set(f);
    push(doc_.change(*index, f), Merge::values);
}

void LayoutEditor::set_cells(const std::optional<CellSpec>& cells)
{
    const auto index = canvas_->selected();
    if (!index)
        return;
    const FieldPlacement& now = doc_.fields()[*index];
    // Returning to the values in use also clears a complaint left by an earlier refused entry, and
    // adds no undo step.
    if (cells == now.cells) {
        panel_->show_cells_problem(QString());
        return;
    }
    // Values the reader would refuse stay in the boxes, with why, and out of
    // the layout.
    if (cells) {
        try {
            // Throws Error for values that do not suit this field. Switching the cells off needs
            // no such check.
            check_cells(now.key, *cells);
        } catch (const Error& e) {
            panel_->show_cells_problem(QString::fromUtf8(e.what()));
            return;
        }
    }
    panel_->show_cells_problem(QString());
    FieldPlacement f = now;
    f.cells = cells;
    push(doc_.change(*index, f), Merge::values);
}

void LayoutEditor::add_field(const QString& key)
{
    push(doc_.add(ss(key)), Merge::none);
    // The new field is selected by now, so with the focus on the canvas the arrow keys can move it
    // straight away.
    canvas_->setFocus();
}

void LayoutEditor::remove_field()
{
    if (auto index = canvas_->selected())
        push(doc_.remove(*index), Merge::none);
}

void LayoutEditor::choose_background()
{
    // The dialog starts in the folder of the present scan, or in the layout file's own folder when
    // there is none.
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
    // Called at opening and after each image edit, so a path already tried is not decoded again.
    // The path is noted before reading, which means that one that failed counts as tried too.
    if (scan_of_ == doc_.image())
        return;
    scan_of_ = doc_.image();
    panel_->show_scan_problem(QString());
    if (doc_.image().empty()) {
        canvas_->set_background(QImage());
        return;
    }
    try {
        canvas_->set_background(to_qimage(decode_image(read_background_image(doc_.image()))));
    } catch (const Error& e) {
        // An unreadable scan does not stop the editing: the fields stay on a white page and the
        // panel gives the reason.
        canvas_->set_background(QImage());
        panel_->show_scan_problem(qs(t("editor_scan_unreadable", {{"reason", e.what()}})));
    }
}

void LayoutEditor::zoom_to_fit()
{
    const QSize view = scroll_->viewport()->size();
    const SheetSize sheet = doc_.sheet();
    // The smaller ratio lets the whole sheet fit, and the 2 pixels leave room for rounding up,
    // which could otherwise bring in scroll bars. A sheet of 210 by 297 mm in a view of 842 by 596
    // gives the smaller of 4 and 2, so 2 pixels per millimetre.
    canvas_->set_zoom(std::min((view.width() - 2) / sheet.width_mm, (view.height() - 2) / sheet.height_mm));
}

// Converts dots per inch to pixels per millimetre: 96 gives about 3.78.
void LayoutEditor::zoom_actual_size() { canvas_->set_zoom(logicalDpiX() / 25.4); }

void LayoutEditor::write_to(const QString& path)
{
    // Saving comes first: if it throws, the stamp and the unsaved mark stay as they were and no
    // signal is sent.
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
    // The path is changed only once the copy is written, so a failure leaves the editor on the
    // original file.
    write_to(chosen);
    path_ = chosen;
    // The title set while writing still had the old path, and no title is set there at all if the
    // stack was already clean.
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
    // The stack is asked instead of save(), which returns normally even when the user declines to
    // replace a changed file.
    return !has_unsaved_changes();
}

// Escape and closing the window both end up here, since QDialog's close handling calls reject(),
// so one question covers each way out.
void LayoutEditor::reject()
{
    if (may_close())
        QDialog::reject();
}

void LayoutEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The view has its real size only once the window is shown. The flag limits the fitting to the
    // first time, so that a later show keeps the user's zoom.
    if (!fitted_) {
        fitted_ = true;
        zoom_to_fit();
    }
}

}  // namespace bank_draft
