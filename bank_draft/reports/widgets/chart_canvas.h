#pragma once

#include "reports/drawing.h"

#include <QWidget>

#include <functional>

namespace bank_draft {

// A white drawing surface that paints the last chart it was given. The chart
// is laid out for the canvas size, so a size change asks for a new one.
class ChartCanvas : public QWidget {
public:
    explicit ChartCanvas(QWidget* parent = nullptr);

    // Replaces the whole drawing.
    void set_drawing(Drawing drawing);
    const Drawing& drawing() const { return drawing_; }

    // Called after every size change.
    std::function<void()> on_resize;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Drawing drawing_;
};

}  // namespace bank_draft
