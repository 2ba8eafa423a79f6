#pragma once

#include "render/layout_document.h"
#include "store/draft_view.h"

#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;
#include <vector>

namespace bank_draft {

// The form at a zoom, with the layout's fields drawn as they print: the
// values of a record in blue, shrunk to their width as the bill shrinks them.
// A field without a value shows its name in grey so that it can still be
// placed. Dragging a field or the right edge of its width frame, and the
// arrow keys, are told by signals; the document changes only through the
// window's undo stack, which then tells the canvas which field changed: the
// canvas keeps each field's text and box, and draws again only where a field
// was or now is, so that a layout of thousands of fields edits at once.
class LayoutCanvas : public QWidget {
    Q_OBJECT
public:
    explicit LayoutCanvas(const LayoutDocument& document, QWidget* parent = nullptr);

    void set_record(const DraftView& record);
    void set_background(const QImage& scan);
    // Pixels per millimetre.
    void set_zoom(double px_per_mm);
    double zoom() const { return zoom_; }
    void set_selected(std::optional<std::size_t> index);
    std::optional<std::size_t> selected() const { return selected_; }

    // The document changed: field `index` was changed, inserted or removed.
    void field_changed(std::size_t index);
    void field_inserted(std::size_t index);
    void field_removed(std::size_t index);
    // The document's sheet size changed: the canvas and the scan take it.
    void sheet_changed();

    // Where field `index` is drawn, in canvas pixels: its text's box, and the
    // frame of its width (empty without max_width_mm).
    QRectF text_box(std::size_t index) const;
    QRectF width_frame(std::size_t index) const;

    // The text field `index` shows: its value as drawn, or its name.
    QString text_of(std::size_t index) const { return look(index).shown.text; }
    // The boxes of field `index`'s cells in canvas pixels; empty without cells.
    std::vector<QRectF> cell_boxes(std::size_t index) const;

    QSize sizeHint() const override;

signals:
    void selected_changed(std::optional<std::size_t> index);
    // A drag under way: where the field would be, in millimetres.
    void dragging(double x_mm, double y_mm);
    void moved(std::size_t index, double dx_mm, double dy_mm);
    void width_dragged(std::size_t index, double max_width_mm);
    void nudged(double dx_mm, double dy_mm);
    // The wheel turned by `steps` notches, positive away from the user.
    void zoom_steps(double steps);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    enum class Drag { none, field, width };
    struct Shown {
        QString text;
        bool placeholder = false;  // the key, for a field without a value
        double size_pt = 0;        // after shrinking to the width
    };
    // A field as drawn, kept between paints: its text and its box at one
    // pixel per millimetre (boxes grow in proportion with the zoom).
    struct Look {
        Shown shown;
        QRectF unit_box;
        QRectF unit_frame;  // the width's frame; empty without one
        std::vector<QRectF> unit_cells;  // the boxes of a row of cells
        bool overfull = false;           // more characters than boxes
    };
    Shown shown(const FieldPlacement& f) const;
    Look look_of(const FieldPlacement& f) const;
    // Field `index` as drawn now: the kept look, or with the drag under way.
    Look look(std::size_t index) const;
    FieldPlacement drawn(std::size_t index) const;  // with the drag under way
    bool dragged(std::size_t index) const { return selected_ == index && drag_ != Drag::none; }
    void relook_all();
    // Everything field `index` paints, its frames included.
    QRect extent(std::size_t index) const;
    QRect extent_of(const Look& look) const;
    void update_field(std::size_t index);
    std::optional<std::size_t> field_at(QPointF p) const;
    void paint_cells(QPainter& p, const FieldPlacement& f, const Look& look) const;

    const LayoutDocument& doc_;
    std::vector<Look> looks_;  // one per field of doc_
    DraftView record_;
    QImage scan_;
    QPixmap scaled_;  // the scan at the current zoom
    double zoom_ = 4.0;
    std::optional<std::size_t> selected_;

    Drag drag_ = Drag::none;
    QPointF press_;
    double drag_dx_ = 0, drag_dy_ = 0, drag_width_ = 0;
};

}  // namespace bank_draft
