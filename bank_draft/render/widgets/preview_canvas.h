#pragma once

#include "render/rgb_image.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <optional>
#include <vector>

namespace bank_draft {

// A white drawing surface in canvas coordinates that shows only what it is
// given: images anchored at a point and centred texts. With a scroll region,
// its scroll bars move the view inside that region, and so does the wheel
// (with Shift, across).
class PreviewCanvas : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Anchor { top_centre, top_left };

    explicit PreviewCanvas(QSize requested, QWidget* parent = nullptr);

    void clear();
    void draw_image(const QImage& image, QPoint at, Anchor anchor);
    void draw_text(const QString& text, QPoint centre, const QColor& color, const QFont& font);
    void set_scroll_region(const QRect& region);
    std::optional<QRect> scroll_region() const { return region_; }
    // Moves the view by `units` tenths of the visible extent, within the region.
    void scroll_units(Qt::Orientation orientation, int units);
    // Canvas coordinate at the view's top-left corner.
    QPoint view_origin() const;
    // Width and height of the visible drawing area.
    QSize visible_size() const;

    // The requested drawing area plus the border and the scroll bars beside it.
    QSize sizeHint() const override;

    struct Item {
        QImage image;  // null for a text
        QPoint at;
        Anchor anchor = Anchor::top_left;
        QString text;
        QColor color;
        QFont font;
    };
    const std::vector<Item>& items() const { return items_; }

signals:
    // The visible drawing area changed width.
    void resized(int width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void update_scroll_bars();

    QSize requested_;
    std::vector<Item> items_;
    std::optional<QRect> region_;
};

struct BillProblem;

// The composition's problems, one message per line.
QString problem_lines(const std::vector<BillProblem>& problems);

// Those lines in red across the top of the bill whose top centre is at
// `centre_x`.
void draw_bill_problems(PreviewCanvas& canvas, const QString& lines, int centre_x);

// Copies RGB pixels into a QImage.
QImage to_qimage(const RgbImage& rgb);

}  // namespace bank_draft
