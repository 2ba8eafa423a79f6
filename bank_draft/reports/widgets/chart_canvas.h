#pragma once

#include "reports/drawing.h"

#include <QWidget>


namespace bank_draft {

// A white drawing surface that paints the last chart it was given. The chart
// is laid out for the canvas size, so a size change asks for a new one.
class ChartCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ChartCanvas(QWidget* parent = nullptr);

    // Replaces the whole drawing.
    void set_drawing(Drawing drawing);
    const Drawing& drawing() const { return drawing_; }

signals:
    // The canvas has settled at a size other than the one the drawing was
    // made for. Size steps that arrive together (a live resize, the menu bar
    // being replaced) give one signal, and a size that comes back to the
    // drawn one gives none.
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void settle();

    Drawing drawing_;
    QSize drawn_size_;
    bool settle_pending_ = false;
};

}  // namespace bank_draft
