#include "draft_preview.h"

#include "composer.h"
#include "preview_canvas.h"
#include "render/bill_composer.h"
#include "render/preview_geometry.h"
#include "render/preview_render.h"
#include "render/temp_file.h"
#include "translations.h"
#include "widgets/qt_text.h"
#include "widgets/window_placement.h"

#include <exception>

namespace bank_draft {

namespace {

constexpr int PADDING = 10;

}  // namespace

DraftPreview::DraftPreview(QWidget* parent, const DraftView& record, Composer& composer) : QDialog(parent)
{
    setWindowTitle(qs(t("preview_title")));
    setModal(true);
    PixelSize size = preview_size(WINDOW_SCALE);
    const int win_w = size.width + 2 * PADDING;
    const int win_h = size.height + 2 * PADDING;
    place_centred(this, win_w, win_h);
    setFixedSize(win_w, win_h);

    canvas_ = new PreviewCanvas(QSize(size.width, size.height), this);
    canvas_->setObjectName(QStringLiteral("preview_canvas"));
    canvas_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    canvas_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The border sits just outside the drawing area, which starts at the padding.
    canvas_->setGeometry(PADDING - 1, PADDING - 1, size.width + 2, size.height + 2);
    render(record, composer);
}

void DraftPreview::render(const DraftView& record, Composer& composer)
{
    PixelSize size = preview_size(WINDOW_SCALE);
    try {
        std::vector<BillProblem> problems;
        const TempFile pdf = composer.compose(record, true, &problems);
        QImage image = to_qimage(render_preview_image(pdf.path(), WINDOW_DPI, size.width, size.height));
        canvas_->draw_image(image, QPoint(0, 0), PreviewCanvas::Anchor::top_left);
        draw_bill_problems(*canvas_, problem_lines(problems), size.width / 2);
    } catch (const std::exception& e) {
        canvas_->draw_text(QString::fromUtf8(e.what()), QPoint(size.width / 2, size.height / 2), Qt::red,
                           QFont(QStringLiteral("Helvetica"), 12));
    }
}

void show_draft_preview(QWidget* parent, const DraftView& record, Composer& composer)
{
    DraftPreview window(parent, record, composer);
    window.exec();
}

}  // namespace bank_draft
