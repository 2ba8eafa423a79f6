#pragma once

#include "render/form_layout.h"

#include <QWidget>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace bank_draft {

// The layout editor's side panel: the list of placed fields, the selected
// field's values, the fields that can still be added, and the editor's
// buttons. It holds no document: the editor tells it what to show and hears
// by signals what the user asked for. Setting what it shows emits nothing.
class LayoutSidePanel : public QWidget {
    Q_OBJECT
public:
    explicit LayoutSidePanel(QWidget* parent = nullptr);

    // The list of placed fields, in the document's order.
    void show_fields(const std::vector<FieldPlacement>& fields);
    void insert_field(std::size_t index, const std::string& key);
    void remove_field(std::size_t index);
    void set_current(std::optional<std::size_t> index);
    // The selected field's values, or empty and disabled boxes for none.
    void show_values(const FieldPlacement* field);
    // Where the selected field is, in millimetres, while it is dragged too.
    void show_position(double x_mm, double y_mm);
    // The field keys not placed yet, offered by name.
    void offer_keys(const std::vector<FieldPlacement>& placed);
    void show_scan_problem(const QString& text);
    // A row of cells the editor refused, and why; empty: none.
    void show_cells_problem(const QString& text);
    // The layout's sheet size.
    void show_sheet(const SheetSize& sheet);
    void set_can_undo(bool can);
    void set_can_redo(bool can);

signals:
    void current_changed(std::optional<std::size_t> index);
    // Each box sets only its own value: the others show theirs rounded.
    void x_set(double mm);
    void y_set(double mm);
    void size_set(double pt);
    void bold_set(bool bold);
    void max_width_set(std::optional<double> mm);  // none: no limit
    // The selected field's cells as the boxes now read; none: one line of text.
    void cells_set(std::optional<CellSpec> cells);
    void sheet_set(SheetSize sheet);
    void add_requested(const QString& key);
    void remove_requested();
    void background_requested();
    void undo_requested();
    void redo_requested();
    void zoom_fit_requested();
    void zoom_actual_requested();
    void save_requested();
    void save_as_requested();
    void close_requested();

private:
    QListWidget* fields_;
    QDoubleSpinBox* x_;
    QDoubleSpinBox* y_;
    QDoubleSpinBox* size_;
    QCheckBox* bold_;
    QDoubleSpinBox* max_width_;
    QLabel* position_;
    QCheckBox* cells_on_;
    QSpinBox* cells_count_;
    QDoubleSpinBox* cells_pitch_;
    QLineEdit* cells_groups_;
    QDoubleSpinBox* cells_gap_;
    QComboBox* cells_align_;
    QLineEdit* cells_skip_;
    QLabel* cells_problem_;
    QDoubleSpinBox* sheet_width_;
    QDoubleSpinBox* sheet_height_;
    QLabel* scan_problem_;
    QComboBox* add_key_;
    QPushButton* remove_;
    QPushButton* undo_;
    QPushButton* redo_;
    bool syncing_ = false;  // the boxes are being set from the document

    std::optional<CellSpec> cells_read() const;
    void tell_cells();
    void enable_cells(bool field_selected);
};

}  // namespace bank_draft
