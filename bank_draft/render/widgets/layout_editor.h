#pragma once

#include "render/layout_document.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QScrollArea;
class QUndoStack;

namespace bank_draft {

class LayoutCanvas;
class LayoutSidePanel;
struct DraftView;

// The layout editor: the form's scan with the fields drawn over it, a side
// panel (LayoutSidePanel) with the selected field's values, and every change
// on an undo stack.
// Save writes `path`; Save As writes another file and tells the opener, which
// makes it the layout in use.
class LayoutEditor : public QDialog {
    Q_OBJECT
public:
    LayoutEditor(LayoutDocument document, const QString& path, const DraftView& record, QWidget* parent = nullptr);
    ~LayoutEditor() override;

    const LayoutDocument& document() const { return doc_; }
    const QString& path() const { return path_; }
    LayoutCanvas* canvas() const { return canvas_; }
    QUndoStack* undo_stack() const { return stack_; }
    bool has_unsaved_changes() const;

    void select(std::optional<std::size_t> index);
    void zoom_to_fit();
    void zoom_actual_size();
    void save();
    void save_as();

signals:
    void saved(const QString& path);
    // Save As wrote `path`: the layout in use is to become that file.
    void saved_as(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;

public slots:
    void reject() override;

private:
    friend class LayoutEditCommand;
    // Which edits in a row make one undo step: the undo stack's merge id.
    enum class Merge { none = -1, values = 1, nudges = 2 };
    void push(const LayoutEdit& edit, Merge merge);
    // After `edit` was applied (or undone): the canvas and the side panel,
    // for the field it touched only.
    void edited(const LayoutEdit& edit, bool undone);
    void show_values();
    // A value of the selected field set in the side panel.
    void change_field(const std::function<void(FieldPlacement&)>& set);
    void set_cells(const std::optional<CellSpec>& cells);
    void add_field(const QString& key);
    void remove_field();
    void choose_background();
    void load_background();
    void write_to(const QString& path);
    void set_title();
    bool may_close();

    LayoutDocument doc_;
    QString path_;
    LayoutCanvas* canvas_;
    QScrollArea* scroll_;
    QUndoStack* stack_;
    LayoutSidePanel* panel_;
    std::optional<std::string> scan_of_;  // the image the canvas was given
    LayoutFileStamp on_disk_;             // the file as opened or last saved here
    bool fitted_ = false;                 // zoomed to fit once it had its size
};

}  // namespace bank_draft
