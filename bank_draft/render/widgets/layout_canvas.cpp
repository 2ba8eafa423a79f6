/*
 * Draws a layout's fields over the scanned form and turns mouse, arrow-key and wheel input into
 * signals, leaving the document itself alone. For each field looks_ keeps the text and its boxes
 * in millimetres, measured by look_of(); painting and hit tests multiply them by zoom_. During a
 * drag the selected field is measured afresh from drawn(), which adds the drag to the document's
 * values. The owner changes the document first and then calls field_changed(), field_inserted() or
 * field_removed(), which keep looks_ in step with the fields by index.
 */
#include "layout_canvas.h"

#include "render/bill_composer.h"
#include "render/bill_size.h"
#include "render/cells.h"
#include "render/field_names.h"
#include "render/field_text.h"
#include "settings.h"
#include "widgets/qt_text.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace bank_draft {

namespace {

// Texts are laid out at 100 pixels to the em and scaled to their size, so
// that fractional sizes draw and measure as they print.
constexpr double REF_PX = 100.0;
// How near the right edge of a width frame the pointer takes that edge.
constexpr double EDGE_GRIP_PX = 5.0;

// The pixel size is fixed, so callers reach the real size by scaling. Text has to be measured with
// the same two flags it is drawn with, since bold and italic change the widths.
QFont face(bool bold, bool placeholder)
{
    QFont f(QStringLiteral("Helvetica"));
    f.setPixelSize(static_cast<int>(REF_PX));
    f.setBold(bold);
    f.setItalic(placeholder);
    return f;
}

// Halves round away from zero: 2.25 becomes 2.3 and -2.25 becomes -2.3.
double tenths(double v) { return std::round(v * 10.0) / 10.0; }

}  // namespace

LayoutCanvas::LayoutCanvas(const LayoutDocument& document, QWidget* parent) : QWidget(parent), doc_(document)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    // Qt does not clear the background for an opaque widget, so paintEvent() has to fill the whole
    // dirty area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(sizeHint());
    relook_all();
}

void LayoutCanvas::set_record(const DraftView& record)
{
    record_ = record;
    relook_all();
    update();
}

void LayoutCanvas::relook_all()
{
    looks_.clear();
    looks_.reserve(doc_.fields().size());
    for (const FieldPlacement& f : doc_.fields())
        looks_.push_back(look_of(f));
}

void LayoutCanvas::update_field(std::size_t index)
{
    if (index < looks_.size())
        update(extent(index));
}

// Called when the document already holds the new values. The drag must end first: while it lasts,
// look() measures from the document instead of the kept look, and the area the field used to cover
// would not be repainted.
void LayoutCanvas::field_changed(std::size_t index)
{
    drag_ = Drag::none;  // a drag under way is of the field as it was
    update_field(index);  // where it was
    looks_.at(index) = look_of(doc_.fields().at(index));
    update_field(index);  // where it is
}

void LayoutCanvas::field_inserted(std::size_t index)
{
    drag_ = Drag::none;  // a drag under way is of the field as it was
    looks_.insert(looks_.begin() + static_cast<std::ptrdiff_t>(index), look_of(doc_.fields().at(index)));
    // The same field stays selected under its new number, so no signal is sent: with field 3
    // selected, an insertion at 1 makes it 4.
    if (selected_ && *selected_ >= index)
        ++*selected_;
    update_field(index);
}

void LayoutCanvas::field_removed(std::size_t index)
{
    drag_ = Drag::none;  // a drag under way is of the field as it was
    // The field is already gone from the document, so its old area can come only from the kept
    // look, which is why this precedes the erase.
    update_field(index);
    looks_.erase(looks_.begin() + static_cast<std::ptrdiff_t>(index));
    if (selected_ == index) {
        selected_.reset();
        emit selected_changed(selected_);
    } else if (selected_ && *selected_ > index) {
        --*selected_;
    }
}

void LayoutCanvas::set_background(const QImage& scan)
{
    scan_ = scan;
    // paintEvent() rescales only when the sizes differ; without this reset a new scan at the same
    // zoom would leave the old picture showing.
    scaled_ = QPixmap();
    update();
}

void LayoutCanvas::set_zoom(double px_per_mm)
{
    // The kept looks need no new measuring here, because their boxes are in millimetres and do not
    // depend on the zoom.
    zoom_ = std::clamp(px_per_mm, 0.5, 40.0);
    scaled_ = QPixmap();
    setFixedSize(sizeHint());
    update();
}

void LayoutCanvas::set_selected(std::optional<std::size_t> index)
{
    if (index && *index >= doc_.fields().size())
        index.reset();
    // Staying silent on an unchanged selection ends the round trip when a listener answers
    // selected_changed by setting the same index again.
    if (index == selected_)
        return;
    // Only the frames of the old and the new selection change.
    if (selected_)
        update_field(*selected_);
    // Stored before the signal goes out, so that a listener calling selected() gets the new value.
    selected_ = index;
    if (selected_)
        update_field(*selected_);
    emit selected_changed(selected_);
}

QSize LayoutCanvas::sizeHint() const
{
    // Rounded up so that the sheet's last part of a pixel is kept: 100.1 mm at 4 pixels per
    // millimetre gives 401 pixels.
    const SheetSize sheet = doc_.sheet();
    return QSize(static_cast<int>(std::ceil(sheet.width_mm * zoom_)),
                 static_cast<int>(std::ceil(sheet.height_mm * zoom_)));
}

LayoutCanvas::Shown LayoutCanvas::shown(const FieldPlacement& f) const
{
    Shown s;
    s.text = qs(draft_field_text(record_, f.key, LANG));
    s.placeholder = s.text.isEmpty();
    if (s.placeholder)
        s.text = qs(layout_field_name(f.key));
    s.size_pt = f.size;
    // Placeholders and cell fields keep their full size: a name is only a handle for placing the
    // field, and the characters of a row of cells are placed box by box.
    if (!f.max_width_mm || s.placeholder || f.cells)
        return s;
    // As the bill does: smaller down to MIN_FIT_SIZE, then cut.
    const QFontMetricsF m(face(f.bold, false));
    const double max_ref = *f.max_width_mm * PT_PER_MM * REF_PX;  // width at REF_PX times the size
    const double width = m.horizontalAdvance(s.text) * f.size;
    if (width > max_ref) {
        // A field already set smaller than MIN_FIT_SIZE takes its own size as the floor, otherwise
        // fitting would enlarge it. Above the floor the size shrinks in proportion: a 12-point
        // text 1.5 times too wide is drawn at 8 points.
        const double floor = std::min(MIN_FIT_SIZE, f.size);
        s.size_pt = std::max(floor, f.size * max_ref / width);
        // At the floor the text may still be too wide. The metrics are for REF_PX, so the limit is
        // divided by the size to bring it to the same scale before cutting.
        if (s.size_pt == floor)
            s.text = m.elidedText(s.text, Qt::ElideRight, max_ref / floor);
    }
    return s;
}

LayoutCanvas::Look LayoutCanvas::look_of(const FieldPlacement& f) const
{
    Look l;
    l.shown = shown(f);
    const QFontMetricsF m(face(f.bold, l.shown.placeholder));
    // Millimetres per reference pixel at the size shown. The field's y is the baseline, so the box
    // starts one ascent above it.
    const double k = l.shown.size_pt / PT_PER_MM / REF_PX;
    l.unit_box = QRectF(f.x_mm, f.y_mm - m.ascent() * k, m.horizontalAdvance(l.shown.text) * k,
                        (m.ascent() + m.descent()) * k);
    if (f.cells) {
        // A row of thin boxes, as tall as the text: the whole row is what
        // is grabbed and dragged.
        const QFontMetricsF upright(face(f.bold, false));
        const double kf = f.size / PT_PER_MM / REF_PX;
        const double top = f.y_mm - upright.ascent() * kf;
        const double height = (upright.ascent() + upright.descent()) * kf;
        for (int i = 0; i < f.cells->count; ++i)
            l.unit_cells.emplace_back(f.x_mm + cell_centre_mm(*f.cells, i) - f.cells->pitch_mm / 2, top,
                                      f.cells->pitch_mm, height);
        l.unit_box = QRectF(f.x_mm, top, cells_width_mm(*f.cells), height);
        if (!l.shown.placeholder)
            l.overfull = !place_in_cells(ss(l.shown.text), *f.cells).fits;
    } else if (f.max_width_mm) {
        // The frame uses the upright face and the full size, not the shrunken one, so its height
        // stays the same whether the field shows a value, a shrunk value or its name.
        const QFontMetricsF upright(face(f.bold, false));
        const double kf = f.size / PT_PER_MM / REF_PX;
        l.unit_frame = QRectF(f.x_mm, f.y_mm - upright.ascent() * kf, *f.max_width_mm,
                              (upright.ascent() + upright.descent()) * kf);
    }
    return l;
}

LayoutCanvas::Look LayoutCanvas::look(std::size_t index) const
{
    return dragged(index) ? look_of(drawn(index)) : looks_.at(index);
}

// Returns a copy, with the pending drag applied to the selected field only; the document keeps its
// old values until the owner acts on the signal sent at release.
FieldPlacement LayoutCanvas::drawn(std::size_t index) const
{
    FieldPlacement f = doc_.fields()[index];
    if (selected_ == index) {
        if (drag_ == Drag::field) {
            f.x_mm += drag_dx_;
            f.y_mm += drag_dy_;
        } else if (drag_ == Drag::width) {
            f.max_width_mm = drag_width_;
        }
    }
    return f;
}

namespace {

QRectF zoomed(const QRectF& b, double zoom)
{
    return b.isNull() ? QRectF() : QRectF(b.x() * zoom, b.y() * zoom, b.width() * zoom, b.height() * zoom);
}

}  // namespace

QRectF LayoutCanvas::text_box(std::size_t index) const { return zoomed(look(index).unit_box, zoom_); }

std::vector<QRectF> LayoutCanvas::cell_boxes(std::size_t index) const
{
    std::vector<QRectF> boxes;
    for (const QRectF& b : look(index).unit_cells)
        boxes.push_back(zoomed(b, zoom_));
    return boxes;
}

void LayoutCanvas::sheet_changed()
{
    scaled_ = QPixmap();
    setFixedSize(sizeHint());
    update();
}

QRectF LayoutCanvas::width_frame(std::size_t index) const { return zoomed(look(index).unit_frame, zoom_); }

QRect LayoutCanvas::extent(std::size_t index) const { return extent_of(look(index)); }

QRect LayoutCanvas::extent_of(const Look& l) const
{
    // Glyphs may lean out of their box (italics, antialiasing): a margin in
    // proportion to the text, and the selection's frames.
    const QRectF box = zoomed(l.unit_box, zoom_);
    // A box 20 pixels high gets a margin of 9. The fixed 3 pixels also cover the selection's
    // outline and the grip bar, which reaches 2 pixels past the frame; a smaller margin would
    // leave traces when they move.
    const double m = 3.0 + box.height() * 0.3;
    return box.united(zoomed(l.unit_frame, zoom_)).adjusted(-m, -m, m, m).toAlignedRect();
}

std::optional<std::size_t> LayoutCanvas::field_at(QPointF p) const
{
    // The last drawn lies on top.
    for (std::size_t i = doc_.fields().size(); i-- > 0;)
        if (text_box(i).adjusted(-2, -2, 2, 2).contains(p))
            return i;
    return std::nullopt;
}

void LayoutCanvas::paintEvent(QPaintEvent* event)
{
    const QRect dirty = event->rect();
    QPainter p(this);
    p.fillRect(dirty, Qt::white);
    if (!scan_.isNull()) {
        // Stretched over the page as the bill stretches it; scaled once per zoom.
        if (scaled_.size() != size())
            scaled_ = QPixmap::fromImage(scan_.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // The scaled scan is exactly as large as the canvas, so one rectangle serves as both
        // target and source.
        p.drawPixmap(dirty, scaled_, dirty);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (std::size_t i = 0; i < doc_.fields().size(); ++i) {
        Look live;
        const Look* l = &looks_[i];
        if (dragged(i)) {
            live = look_of(drawn(i));
            l = &live;
        }
        // Only what lies where the canvas is drawn again.
        if (!extent_of(*l).intersects(dirty))
            continue;
        const FieldPlacement f = drawn(i);
        const Shown& s = l->shown;
        const double k = s.size_pt * zoom_ / PT_PER_MM / REF_PX;
        // A row with a value is finished by paint_cells(). A row without one falls through, so
        // that its grey name is drawn over the empty boxes.
        if (f.cells) {
            paint_cells(p, f, *l);
            if (!s.placeholder)
                continue;
        }
        p.save();
        p.translate(f.x_mm * zoom_, f.y_mm * zoom_);
        p.scale(k, k);
        p.setFont(face(f.bold, s.placeholder));
        p.setPen(s.placeholder ? QColor(128, 128, 128) : QColor(0, 0, 255));
        p.drawText(QPointF(0, 0), s.text);
        p.restore();
    }
    // Drawn after all the fields, so that a neighbour lying on top does not hide the selection.
    if (selected_) {
        const QRectF frame = width_frame(*selected_);
        if (!frame.isEmpty()) {
            p.setPen(QPen(QColor(0, 150, 0), 1, Qt::DashLine));
            p.drawRect(frame);
            p.fillRect(QRectF(frame.right() - 2, frame.top(), 4, frame.height()), QColor(0, 150, 0));
        }
        p.setPen(QPen(QColor(220, 0, 0), 1, Qt::DashLine));
        p.drawRect(text_box(*selected_).adjusted(-1, -1, 1, 1));
    }
}

void LayoutCanvas::paint_cells(QPainter& p, const FieldPlacement& f, const Look& l) const
{
    // Thin boxes, red when the value has more characters than boxes (the
    // bill then puts none in).
    p.setPen(QPen(l.overfull ? QColor(220, 0, 0) : QColor(230, 120, 0), 1));
    for (const QRectF& b : l.unit_cells)
        p.drawRect(zoomed(b, zoom_));
    if (l.shown.placeholder || l.overfull)
        return;
    const double k = f.size * zoom_ / PT_PER_MM / REF_PX;
    const QFont font = face(f.bold, false);
    const QFontMetricsF m(font);
    p.save();
    p.setFont(font);
    p.setPen(QColor(0, 0, 255));
    for (const PlacedChar& c : place_in_cells(ss(l.shown.text), *f.cells).placed) {
        const QString ch = qs(c.text);
        // Centred on the letter's ink, as the bill centres it.
        const QRectF ink = m.tightBoundingRect(ch);
        // A blank has no ink to centre, so half its advance is used instead. For ink from 5 to 65
        // the middle is 35, and drawing from -35 puts that point on the cell's centre.
        const double middle = ink.isEmpty() ? m.horizontalAdvance(ch) / 2 : ink.center().x();
        p.save();
        p.translate((f.x_mm + c.centre_mm) * zoom_, f.y_mm * zoom_);
        p.scale(k, k);
        p.drawText(QPointF(-middle, 0), ch);
        p.restore();
    }
    p.restore();
}

void LayoutCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    press_ = event->position();
    drag_dx_ = drag_dy_ = 0;
    // The selected field's right edge is tried before any text box, because it may lie over
    // another field or far from its own text. A frame that is not empty implies that max_width_mm
    // is set, so it can be read below.
    if (selected_) {
        const QRectF frame = width_frame(*selected_);
        if (!frame.isEmpty() && std::abs(press_.x() - frame.right()) <= EDGE_GRIP_PX && press_.y() >= frame.top() &&
            press_.y() <= frame.bottom()) {
            drag_ = Drag::width;
            drag_width_ = *doc_.fields()[*selected_].max_width_mm;
            return;
        }
    }
    set_selected(field_at(press_));
    drag_ = selected_ ? Drag::field : Drag::none;
}

void LayoutCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (drag_ == Drag::none || !selected_)
        return;
    const FieldPlacement& f = doc_.fields()[*selected_];
    const QPointF d = event->position() - press_;
    // Taken before the offsets change, so that the area being left is repainted along with the one
    // being entered.
    const QRect before = extent(*selected_);
    if (drag_ == Drag::field) {
        // Whole tenths of a millimetre, as the nudges go.
        drag_dx_ = tenths(d.x() / zoom_);
        drag_dy_ = tenths(d.y() / zoom_);
        emit dragging(f.x_mm + drag_dx_, f.y_mm + drag_dy_);
    } else {
        // The width follows the pointer's distance from the field's left edge, not the distance
        // dragged, and does not go below one millimetre.
        drag_width_ = std::max(1.0, tenths(event->position().x() / zoom_ - f.x_mm));
    }
    update(before);
    update_field(*selected_);
}

void LayoutCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || drag_ == Drag::none)
        return;
    // The drag ends before the signals go out: the listener may change the document at once, and a
    // drag still active would be added to the new position a second time.
    const Drag was = drag_;
    drag_ = Drag::none;
    if (!selected_)
        return;
    if (was == Drag::field && (drag_dx_ != 0 || drag_dy_ != 0))
        emit moved(*selected_, drag_dx_, drag_dy_);
    else if (was == Drag::width && drag_width_ != doc_.fields()[*selected_].max_width_mm)
        emit width_dragged(*selected_, drag_width_);
    update_field(*selected_);
}

void LayoutCanvas::keyPressEvent(QKeyEvent* event)
{
    const double step = (event->modifiers() & Qt::ShiftModifier) ? 1.0 : 0.1;
    switch (event->key()) {
    case Qt::Key_Left: emit nudged(-step, 0); break;
    case Qt::Key_Right: emit nudged(step, 0); break;
    case Qt::Key_Up: emit nudged(0, -step); break;
    case Qt::Key_Down: emit nudged(0, step); break;
    // Other keys go to the base class, which passes them on to the parent, so Escape still reaches
    // the dialog.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void LayoutCanvas::wheelEvent(QWheelEvent* event)
{
    // Qt reports 120 units for one notch of an ordinary wheel; finer devices give fractions, such
    // as 0.5 for 60. Accepting the event keeps a surrounding scroll area from scrolling as well.
    emit zoom_steps(event->angleDelta().y() / 120.0);
    event->accept();
}

}  // namespace bank_draft
