/*
 * Shows one draft at a time as a rendered bill on a scrolling canvas. show_draft() looks the draft
 * up, composes it, scales it to the preview size and stores the picture and its problem lines in
 * held_ and held_problems_; recentre() then draws from those two. A change of width reaches
 * recentre() alone, so resizing redraws the stored picture without composing it again. draft_id_
 * survives hiding, which lets toggle() reopen the pane on the same draft.
 */
#include "preview_pane.h"

#include "app_paths.h"
#include "composer.h"
#include "preview_canvas.h"
#include "render/bill_composer.h"
#include "render/lanczos_scaler.h"
#include "render/preview_geometry.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSizePolicy>
#include <QVBoxLayout>

#include <exception>

namespace bank_draft {

PreviewPane::PreviewPane(Composer& composer, QWidget* parent) : QFrame(parent), composer_(composer)
{
    setObjectName(QStringLiteral("preview_pane"));
    const PixelSize size = preview_size(PANE_SCALE);
    auto* layout = new QVBoxLayout(this);
    // 5 pixels left and right, and 5 below the canvas.
    layout->setContentsMargins(5, 0, 5, 5);
    canvas_ = new PreviewCanvas(QSize(size.width, size.height), this);
    canvas_->setObjectName(QStringLiteral("preview_canvas"));
    // Both bars stay on, so setting a scroll region never adds or removes one and thereby changes
    // the visible width used for centring.
    canvas_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    canvas_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Full width, but never stretched taller than the page.
    canvas_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    layout->addWidget(canvas_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    connect(canvas_, &PreviewCanvas::resized, this, &PreviewPane::recentre);
    hide();
}

void PreviewPane::toggle(std::optional<std::int64_t> selected)
{
    if (!isHidden()) {
        hide();
        return;
    }
    // Without a selection the earlier id stays, and the pane reopens on that draft.
    if (selected)
        draft_id_ = selected;
    show();
    if (draft_id_) {
        // Let the layout settle so that the canvas has its real width.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        show_draft(*draft_id_);
    }
}

void PreviewPane::select_draft(std::int64_t id)
{
    // A selection made while hidden is not remembered; toggle() receives the current one when the
    // pane opens.
    if (isHidden())
        return;
    draft_id_ = id;
    show_draft(id);
}

void PreviewPane::show_draft(std::int64_t id)
{
    canvas_->clear();
    const std::optional<Bill> bill = composer_.bill_of_draft(id);
    if (!bill) {
        held_ = QImage();  // a resize must not bring a deleted draft back
        return;
    }
    const PixelSize size = preview_size(PANE_SCALE, layout_sheet(bill->layout.layout));
    const QRect region(0, 0, size.width, size.height);
    try {
        std::vector<BillProblem> problems;
        // held_ is assigned only after rendering, scaling and conversion have all returned, so an
        // exception from one of them leaves the earlier picture and its problem lines untouched.
        held_ = to_qimage(
            scale_lanczos(composer_.render(bill->record, bill->layout, PANE_DPI, &problems), size.width, size.height));
        held_problems_ = problem_lines(problems);
        canvas_->set_scroll_region(region);
        recentre(canvas_->visible_size().width());
    } catch (const std::exception& e) {
        // Shown where the bill would be; the held picture stays for the next
        // resize or render.
        static const QFont font(QStringLiteral("Helvetica"), 12);
        canvas_->draw_text(QString::fromUtf8(e.what()), QPoint(size.width / 2, size.height / 2), Qt::red, font);
        canvas_->set_scroll_region(region);
    }
}

void PreviewPane::refresh()
{
    if (!isHidden() && draft_id_)
        show_draft(*draft_id_);
}

void PreviewPane::recentre(int canvas_width)
{
    if (held_.isNull())
        return;
    canvas_->clear();
    canvas_->draw_image(held_, QPoint(canvas_width / 2, 0), PreviewCanvas::Anchor::top_centre);
    draw_bill_problems(*canvas_, held_problems_, canvas_width / 2);
}

}  // namespace bank_draft
