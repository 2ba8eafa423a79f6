/*
 * Draws a composed bill once, at preview size, in a modal dialog. The constructor derives the
 * pixel size from the bill's sheet, builds the canvas and fits the window to the screen, then
 * calls render(), which composes at WINDOW_DPI, scales the result to that same size and draws it
 * with its problem lines. A std::exception thrown on the way becomes red text on the canvas, so
 * the window still opens.
 */
#include "draft_preview.h"

#include "composer.h"
#include "preview_canvas.h"
#include "render/bill_composer.h"
#include "render/lanczos_scaler.h"
#include "render/preview_geometry.h"
#include "translations.h"
#include "widgets/qt_text.h"
#include "widgets/window_placement.h"

#include <QVBoxLayout>

#include <exception>

namespace bank_draft {

namespace {

constexpr int PADDING = 10;

}  // namespace

DraftPreview::DraftPreview(QWidget* parent, const DraftView& record, const BillLayout& bill_layout, Composer& composer)
    : QDialog(parent)
{
    setWindowTitle(qs(t("preview_title")));
    setModal(true);
    PixelSize size = preview_size(WINDOW_SCALE, layout_sheet(bill_layout.layout));
    const QSize want(size.width + 2 * PADDING, size.height + 2 * PADDING);

    canvas_ = new PreviewCanvas(QSize(size.width, size.height), this);
    canvas_->setObjectName(QStringLiteral("preview_canvas"));
    // The border sits just outside the drawing area, which starts at the padding.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(PADDING - 1, PADDING - 1, PADDING - 1, PADDING - 1);
    layout->addWidget(canvas_);

    // Its own size where the screen allows; on a smaller screen it fits the
    // free area, title bar included, and the bill scrolls.
    const QSize fitted = want.boundedTo(available_area(this).size() - kWindowFrame);
    // boundedTo() takes the smaller width and the smaller height, so equality means nothing was
    // cut. A bill of 800 by 400 wants 820 by 420; with only 700 pixels free across, fitted is 700
    // by 420 and the scroll bars are allowed.
    if (fitted == want) {
        canvas_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        canvas_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFixedSize(want);
    } else {
        canvas_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        canvas_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setMaximumSize(want);
    }
    place_centred(this, fitted.width(), fitted.height());
    canvas_->set_scroll_region(QRect(0, 0, size.width, size.height));
    render(record, bill_layout, composer);
}

void DraftPreview::render(const DraftView& record, const BillLayout& bill_layout, Composer& composer)
{
    // The same calculation as in the constructor: the scaled image has to cover exactly the scroll
    // region set there.
    PixelSize size = preview_size(WINDOW_SCALE, layout_sheet(bill_layout.layout));
    try {
        std::vector<BillProblem> problems;
        QImage image = to_qimage(
            scale_lanczos(composer.render(record, bill_layout, WINDOW_DPI, &problems), size.width, size.height));
        canvas_->draw_image(image, QPoint(0, 0), PreviewCanvas::Anchor::top_left);
        draw_bill_problems(*canvas_, problem_lines(problems), size.width / 2);
    } catch (const std::exception& e) {
        canvas_->draw_text(QString::fromUtf8(e.what()), QPoint(size.width / 2, size.height / 2), Qt::red,
                           QFont(QStringLiteral("Helvetica"), 12));
    }
}

void show_draft_preview(QWidget* parent, const DraftView& record, const BillLayout& bill_layout, Composer& composer)
{
    DraftPreview window(parent, record, bill_layout, composer);
    window.exec();
}

}  // namespace bank_draft
