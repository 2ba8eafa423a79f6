#include "preview_pane.h"

#include "preview_canvas.h"
#include "render/preview_geometry.h"

#include <QSizePolicy>
#include <QVBoxLayout>

namespace bank_draft {

PreviewPane::PreviewPane(QWidget* parent) : QFrame(parent)
{
    PixelSize size = preview_size(PANE_SCALE);
    auto* layout = new QVBoxLayout(this);
    // 5 pixels left and right, and 5 below the canvas.
    layout->setContentsMargins(5, 0, 5, 5);
    canvas_ = new PreviewCanvas(QSize(size.width, size.height), this);
    canvas_->setObjectName(QStringLiteral("preview_canvas"));
    canvas_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    canvas_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Full width, but never stretched taller than the page.
    canvas_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    layout->addWidget(canvas_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

}  // namespace bank_draft
