/*
 * Shows a prepared drawing by painting its items one after another, each through the paint
 * overload for its type. The canvas does not scale a drawing: it remembers the size at which it
 * was set and, once a resize has settled on another size, emits resized so that a new one can be
 * made.
 */
#include "chart_canvas.h"

#include "widgets/qt_text.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace bank_draft {

namespace {

QColor color_of(const std::string& name) { return name.empty() ? QColor(Qt::transparent) : QColor(qs(name)); }

QPen pen_of(const std::string& color, double width)
{
    // Qt would draw a pen of width 0 as a one-pixel line, so no width has to mean no pen.
    if (color.empty() || width <= 0)
        return Qt::NoPen;
    QPen pen(color_of(color), width);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

QBrush brush_of(const std::string& color) { return color.empty() ? QBrush(Qt::NoBrush) : QBrush(color_of(color)); }

// The corners may come in any order; normalized() makes width and height positive.
QRectF box(double x1, double y1, double x2, double y2) { return QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized(); }

// Where the text's top-left corner sits relative to its anchor point.
QPointF anchor_offset(const std::string& anchor, QSizeF size)
{
    // Centred unless a letter says otherwise: for a 40 by 10 text, "nw" gives (0, 0), "e" (-40,
    // -5) and "s" (-20, -10).
    double dx = -size.width() / 2, dy = -size.height() / 2;
    if (anchor == "center")  // its letters are no compass points
        return {dx, dy};
    if (anchor.find('w') != std::string::npos)
        dx = 0;
    else if (anchor.find('e') != std::string::npos)
        dx = -size.width();
    if (anchor.find('n') != std::string::npos)
        dy = 0;
    else if (anchor.find('s') != std::string::npos)
        dy = -size.height();
    return {dx, dy};
}

void paint(QPainter& p, const LineItem& l)
{
    QPen pen = pen_of(l.color, l.width);
    if (!l.dash.empty()) {
        QVector<qreal> pattern;
        // Qt measures dashes in pen widths: 4 pixels at width 2 become 2 units.
        for (double d : l.dash)
            pattern << d / std::max(l.width, 1.0);
        pen.setDashPattern(pattern);
        // The default square cap would lengthen each dash and eat into the gaps.
        pen.setCapStyle(Qt::FlatCap);
    }
    p.setPen(pen);
    p.drawLine(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2));
}

void paint(QPainter& p, const RectItem& r)
{
    p.setPen(pen_of(r.outline, r.outline_width));
    p.setBrush(brush_of(r.fill));
    p.drawRect(box(r.x1, r.y1, r.x2, r.y2));
}

// Angles are in degrees, while Qt wants sixteenths of a degree: 45 becomes 720.
void paint(QPainter& p, const PieSliceItem& s)
{
    p.setPen(pen_of(s.outline, s.outline_width));
    p.setBrush(brush_of(s.fill));
    const QRectF rect = box(s.x1, s.y1, s.x2, s.y2);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A whole circle needs no radius drawn to its centre.
    if (std::fabs(s.extent) >= 360)
        p.drawEllipse(rect);
    else
        p.drawPie(rect, static_cast<int>(std::lround(s.start * 16)), static_cast<int>(std::lround(s.extent * 16)));
    p.restore();
}

void paint(QPainter& p, const TextItem& t)
{
    QFont font(qs(t.font.family));
    font.setPointSize(t.font.size);
    font.setBold(t.font.bold);
    const QString text = qs(t.text);
    const QFontMetricsF metrics(font);
    const QSizeF size = metrics.size(0, text);
    p.save();
    p.setFont(font);
    p.setPen(color_of(t.color));
    // Moving the origin to the anchor first makes the text turn about its anchor.
    p.translate(t.x, t.y);
    if (t.angle != 0)
        p.rotate(-t.angle);  // anticlockwise on screen
    p.drawText(QRectF(anchor_offset(t.anchor, size), size), Qt::AlignLeft | Qt::AlignTop, text);
    p.restore();
}

}  // namespace

ChartCanvas::ChartCanvas(QWidget* parent) : QWidget(parent)
{
    // Qt no longer clears the background, so paintEvent has to fill the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(1, 1);
}

void ChartCanvas::set_drawing(Drawing drawing)
{
    drawing_ = std::move(drawing);
    drawn_size_ = size();
    update();
}

void ChartCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // Axes, grid and bars stay crisp on whole pixels; pies and text are smoothed.
    p.setRenderHint(QPainter::TextAntialiasing);
    // Later items cover earlier ones.
    for (const auto& item : drawing_.items)
        std::visit([&p](const auto& i) { paint(p, i); }, item);
}

void ChartCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (settle_pending_)
        return;
    settle_pending_ = true;
    // A burst of resizes shares one timer, which runs when control returns to the event loop and
    // is dropped if the widget is destroyed first.
    QTimer::singleShot(0, this, [this] { settle(); });
}

void ChartCanvas::settle()
{
    // Cleared before emitting, so that a resize caused by a receiver is scheduled again.
    settle_pending_ = false;
    if (size() != drawn_size_)
        emit resized();
}

}  // namespace bank_draft
