#include "layout_canvas.h"

#include "render/bill_composer.h"
#include "render/bill_size.h"
#include "render/field_text.h"
#include "widgets/qt_text.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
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

QFont face(bool bold, bool placeholder)
{
    QFont f(QStringLiteral("Helvetica"));
    f.setPixelSize(static_cast<int>(REF_PX));
    f.setBold(bold);
    f.setItalic(placeholder);
    return f;
}

double tenths(double v) { return std::round(v * 10.0) / 10.0; }

}  // namespace

LayoutCanvas::LayoutCanvas(const LayoutDocument& document, QWidget* parent) : QWidget(parent), doc_(document)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(sizeHint());
}

void LayoutCanvas::set_record(const DraftView& record)
{
    record_ = record;
    update();
}

void LayoutCanvas::set_background(const QImage& scan)
{
    scan_ = scan;
    scaled_ = QPixmap();
    update();
}

void LayoutCanvas::set_zoom(double px_per_mm)
{
    zoom_ = std::clamp(px_per_mm, 0.5, 40.0);
    scaled_ = QPixmap();
    setFixedSize(sizeHint());
    update();
}

void LayoutCanvas::set_selected(std::optional<std::size_t> index)
{
    if (index && *index >= doc_.fields().size())
        index.reset();
    if (index == selected_)
        return;
    selected_ = index;
    update();
    emit selected_changed(selected_);
}

QSize LayoutCanvas::sizeHint() const
{
    return QSize(static_cast<int>(std::ceil(BILL_PDF_WIDTH_MM * zoom_)),
                 static_cast<int>(std::ceil(BILL_PDF_HEIGHT_MM * zoom_)));
}

LayoutCanvas::Shown LayoutCanvas::shown(const FieldPlacement& f) const
{
    Shown s;
    s.text = qs(draft_field_text(record_, f.key));
    s.placeholder = s.text.isEmpty();
    if (s.placeholder)
        s.text = qs(f.key);
    s.size_pt = f.size;
    if (!f.max_width_mm || s.placeholder)
        return s;
    // As the bill does: smaller down to MIN_FIT_SIZE, then cut.
    const QFontMetricsF m(face(f.bold, false));
    const double max_ref = *f.max_width_mm * PT_PER_MM * REF_PX;  // width at REF_PX times the size
    const double width = m.horizontalAdvance(s.text) * f.size;
    if (width > max_ref) {
        const double floor = std::min(MIN_FIT_SIZE, f.size);
        s.size_pt = std::max(floor, f.size * max_ref / width);
        if (s.size_pt == floor)
            s.text = m.elidedText(s.text, Qt::ElideRight, max_ref / floor);
    }
    return s;
}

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

QRectF LayoutCanvas::text_box(std::size_t index) const
{
    const FieldPlacement f = drawn(index);
    const Shown s = shown(f);
    const QFontMetricsF m(face(f.bold, s.placeholder));
    const double k = s.size_pt * zoom_ / PT_PER_MM / REF_PX;
    return QRectF(f.x_mm * zoom_, f.y_mm * zoom_ - m.ascent() * k, m.horizontalAdvance(s.text) * k,
                  (m.ascent() + m.descent()) * k);
}

QRectF LayoutCanvas::width_frame(std::size_t index) const
{
    const FieldPlacement f = drawn(index);
    if (!f.max_width_mm)
        return {};
    const QFontMetricsF m(face(f.bold, false));
    const double k = f.size * zoom_ / PT_PER_MM / REF_PX;
    return QRectF(f.x_mm * zoom_, f.y_mm * zoom_ - m.ascent() * k, *f.max_width_mm * zoom_,
                  (m.ascent() + m.descent()) * k);
}

std::optional<std::size_t> LayoutCanvas::field_at(QPointF p) const
{
    // The last drawn lies on top.
    for (std::size_t i = doc_.fields().size(); i-- > 0;)
        if (text_box(i).adjusted(-2, -2, 2, 2).contains(p))
            return i;
    return std::nullopt;
}

void LayoutCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!scan_.isNull()) {
        // Stretched over the page as the bill stretches it; scaled once per zoom.
        if (scaled_.size() != size())
            scaled_ = QPixmap::fromImage(scan_.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        p.drawPixmap(0, 0, scaled_);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (std::size_t i = 0; i < doc_.fields().size(); ++i) {
        const FieldPlacement f = drawn(i);
        const Shown s = shown(f);
        const double k = s.size_pt * zoom_ / PT_PER_MM / REF_PX;
        p.save();
        p.translate(f.x_mm * zoom_, f.y_mm * zoom_);
        p.scale(k, k);
        p.setFont(face(f.bold, s.placeholder));
        p.setPen(s.placeholder ? QColor(128, 128, 128) : QColor(0, 0, 255));
        p.drawText(QPointF(0, 0), s.text);
        p.restore();
    }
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

void LayoutCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    press_ = event->position();
    drag_dx_ = drag_dy_ = 0;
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
    if (drag_ == Drag::field) {
        // Whole tenths of a millimetre, as the nudges go.
        drag_dx_ = tenths(d.x() / zoom_);
        drag_dy_ = tenths(d.y() / zoom_);
        emit dragging(f.x_mm + drag_dx_, f.y_mm + drag_dy_);
    } else {
        drag_width_ = std::max(1.0, tenths(event->position().x() / zoom_ - f.x_mm));
    }
    update();
}

void LayoutCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || drag_ == Drag::none)
        return;
    const Drag was = drag_;
    drag_ = Drag::none;
    if (!selected_)
        return;
    if (was == Drag::field && (drag_dx_ != 0 || drag_dy_ != 0))
        emit moved(*selected_, drag_dx_, drag_dy_);
    else if (was == Drag::width && drag_width_ != doc_.fields()[*selected_].max_width_mm)
        emit width_dragged(*selected_, drag_width_);
    update();
}

void LayoutCanvas::keyPressEvent(QKeyEvent* event)
{
    const double step = (event->modifiers() & Qt::ShiftModifier) ? 1.0 : 0.1;
    switch (event->key()) {
    case Qt::Key_Left: emit nudged(-step, 0); break;
    case Qt::Key_Right: emit nudged(step, 0); break;
    case Qt::Key_Up: emit nudged(0, -step); break;
    case Qt::Key_Down: emit nudged(0, step); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void LayoutCanvas::wheelEvent(QWheelEvent* event)
{
    emit zoom_steps(event->angleDelta().y() / 120.0);
    event->accept();
}

}  // namespace bank_draft
