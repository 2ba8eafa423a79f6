/*
 * Keeps a list of images and texts in scene coordinates and repaints it, shifted by the scroll
 * bars, whenever the viewport is updated. Drawing calls only append and ask for a repaint, so a
 * new picture starts with clear(), and later items cover earlier ones. The scroll region and the
 * viewport's size together set how far the bars can move, so both a new region and a resize
 * recompute them. The free functions at the end turn composed pixels and problem messages into
 * what the canvas can draw.
 */
#include "preview_canvas.h"

#include "render/bill_composer.h"
#include "render/preview_geometry.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace bank_draft {

// In a Qt style sheet the :: of a namespaced class is written as --, so the selector must change
// along with the namespace or class name.
PreviewCanvas::PreviewCanvas(QSize requested, QWidget* parent) : QAbstractScrollArea(parent), requested_(requested)
{
    setFrameShape(QFrame::NoFrame);
    // The 1-pixel highlight border in #999 around a white surface.
    setStyleSheet(QStringLiteral("bank_draft--PreviewCanvas { border: 1px solid #999999; background: white; }"));
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::Base, Qt::white);
    viewport()->setPalette(pal);
    update_scroll_bars();
}

void PreviewCanvas::clear()
{
    items_.clear();
    viewport()->update();
}

// paintEvent tells the two kinds of item apart by whether the image is null, so a null image given
// here is treated as an empty text and shows nothing.
void PreviewCanvas::draw_image(const QImage& image, QPoint at, Anchor anchor)
{
    items_.push_back({image, at, anchor, {}, {}, {}});
    viewport()->update();
}

void PreviewCanvas::draw_text(const QString& text, QPoint centre, const QColor& color, const QFont& font)
{
    items_.push_back({QImage(), centre, Anchor::top_left, text, color, font});
    viewport()->update();
}

void PreviewCanvas::set_scroll_region(const QRect& region)
{
    region_ = region;
    update_scroll_bars();
    viewport()->update();
}

// The requested size is meant for the visible area, so the frame is added on both sides: with a
// frame of 1, 400 x 300 becomes 402 x 302. A scroll bar counts only if it is always shown.
QSize PreviewCanvas::sizeHint() const
{
    QSize hint = requested_ + QSize(2 * frameWidth(), 2 * frameWidth());
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        hint.rwidth() += verticalScrollBar()->sizeHint().width();
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        hint.rheight() += horizontalScrollBar()->sizeHint().height();
    return hint;
}

QSize PreviewCanvas::visible_size() const { return viewport()->size(); }

// The bars run in scene coordinates, starting at the region's left and top, so their values are
// the scene point at the viewport's top left corner.
QPoint PreviewCanvas::view_origin() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

// Three units in a view 605 high move 181.5, rounded to 182. setValue keeps the result within the
// bar's range.
void PreviewCanvas::scroll_units(Qt::Orientation orientation, int units)
{
    // One unit is a tenth of the visible extent, as no increment is set.
    QScrollBar* bar = orientation == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
    int extent = orientation == Qt::Vertical ? viewport()->height() : viewport()->width();
    bar->setValue(bar->value() + static_cast<int>(std::lround(units * extent / 10.0)));
}

void PreviewCanvas::update_scroll_bars()
{
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    QSize vis = viewport()->size();
    // Without a region there is nothing to scroll, and the view stays at the origin.
    if (!region_) {
        h->setRange(0, 0);
        v->setRange(0, 0);
        return;
    }
    // The view stays inside the region; a view larger than it cannot move.
    h->setRange(region_->left(), std::max(region_->left(), region_->left() + region_->width() - vis.width()));
    // A region from 0 and 1000 high in a view of 400 gives 0 to 600; in a view of 1200 the outer
    // max gives 0 to 0 and not a negative end.
    v->setRange(region_->top(), std::max(region_->top(), region_->top() + region_->height() - vis.height()));
    h->setPageStep(vis.width());
    v->setPageStep(vis.height());
    h->setSingleStep(std::max(1, vis.width() / 10));
    v->setSingleStep(std::max(1, vis.height() / 10));
}

void PreviewCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), Qt::white);
    // With the view scrolled to y 40, an item at y 100 is painted at 60.
    p.translate(-view_origin());
    for (const Item& item : items_) {
        if (!item.image.isNull()) {
            QPoint top_left = item.anchor == Anchor::top_centre ? item.at - QPoint(item.image.width() / 2, 0) : item.at;
            p.drawImage(top_left, item.image);
        } else {
            p.setPen(item.color);
            p.setFont(item.font);
            // The box only gives AlignCenter a middle to work from: it reaches 2000 to each side
            // and 500 up and down, so its centre is item.at.
            QRect box(item.at.x() - 2000, item.at.y() - 500, 4000, 1000);
            p.drawText(box, Qt::AlignCenter, item.text);
        }
    }
}

void PreviewCanvas::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The ranges are brought up to date before the signal, so a listener that reads view_origin
    // gets a position valid for the new size.
    update_scroll_bars();
    emit resized(viewport()->width());
}

void PreviewCanvas::wheelEvent(QWheelEvent* event)
{
    // Some platforms report a wheel turned with Shift on the x axis, hence the fallback when y is
    // 0.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    scroll_units(shift ? Qt::Horizontal : Qt::Vertical, wheel_units(delta));
    event->accept();
}

void PreviewCanvas::scrollContentsBy(int, int) { viewport()->update(); }

// A QImage built on a foreign buffer does not own it; copy() gives the result its own pixels, so
// it may outlive `rgb`. The stride is passed because rows need not be packed tightly.
QImage to_qimage(const RgbImage& rgb)
{
    return QImage(rgb.pixels.data(), rgb.width, rgb.height, rgb.stride, QImage::Format_RGB888).copy();
}

// There is no newline after the last message, and no problems give an empty string;
// draw_bill_problems relies on both.
QString problem_lines(const std::vector<BillProblem>& problems)
{
    QStringList lines;
    for (const BillProblem& p : problems)
        lines << QString::fromStdString(p.message);
    return lines.join(QLatin1Char('\n'));
}

// draw_text centres on a point, so half the block's height is added to a top margin of 6. Two
// lines of 16 are 32 high and centred at 22, thus reaching from 6 to 38.
void draw_bill_problems(PreviewCanvas& canvas, const QString& lines, int centre_x)
{
    if (lines.isEmpty())
        return;
    static const QFont font(QStringLiteral("Helvetica"), 12);
    const int line_height = QFontMetrics(font).lineSpacing();
    const int count = static_cast<int>(lines.count(QLatin1Char('\n'))) + 1;
    canvas.draw_text(lines, QPoint(centre_x, 6 + count * line_height / 2), Qt::red, font);
}

}  // namespace bank_draft
