/*
 * Runs the preview pane and the choice of a form layout. _build_preview_pane creates the pane
 * hidden and wires its canvas, so it must come before the other preview methods. toggle_preview
 * and _on_tree_select pick a draft and lead to _update_preview, which reads the record, composes a
 * PDF, rasterises it and draws the picture. That picture is held in _preview_bg, so a resize
 * redraws it without composing again, and _preview_draft_id keeps the chosen draft while the pane
 * is hidden.
 */
#include "main_window/bank_draft_app.h"

#include "app_paths.h"
#include "errors.h"
#include "main_window/main_window.h"
#include "preview_canvas.h"
#include "preview_pane.h"
#include "render/bill_composer.h"
#include "render/field_text.h"
#include "render/form_layout.h"
#include "render/preview_geometry.h"
#include "render/preview_record.h"
#include "render/preview_render.h"
#include "render/temp_file.h"
#include "settings.h"
#include "store/draft_view.h"
#include "translations.h"
#include "widgets/command_guard.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLayout>

#include <exception>
#include <filesystem>
#include <optional>

namespace bank_draft {

namespace {

const QFont& failure_font()
{
    // Built on first use rather than at program load, because a QFont needs the Qt application
    // object to exist.
    static const QFont font(QStringLiteral("Helvetica"), 12);
    return font;
}

}  // namespace

void BankDraftApp::_build_preview_pane(QWidget* parent)
{
    preview_visible = false;
    _preview_scale = PANE_SCALE;
    // The page's pixel size follows from the fixed pane scale; _update_preview uses it for the
    // rendering and for the scroll region, so the two agree.
    PixelSize size = preview_size(_preview_scale);
    _pw = size.width;
    _ph = size.height;
    _preview_draft_id.reset();

    preview_frame = new PreviewPane(parent);
    preview_frame->setObjectName(QStringLiteral("preview_frame"));
    preview_canvas = preview_frame->canvas();
    // The callbacks hold `this`, so the canvas must not call them once this object is gone.
    preview_canvas->on_resize = [this](int width) { _on_preview_resize(width); };
    preview_canvas->on_wheel = [this](int delta) { _on_preview_scroll(delta); };
    preview_canvas->on_wheel_shift = [this](int delta) { _on_preview_scroll_h(delta); };
    preview_frame->hide();
    // Below the notebook, directly above the status bar, never stretched.
    if (parent->layout())
        parent->layout()->addWidget(preview_frame);
}

void BankDraftApp::_show_layout_status()
{
    // Loading comes before LAYOUT_STATUS is read for the message. Any status other than "missing"
    // or "bad" is reported as a chosen layout.
    load_form_layout();
    const char* key = LAYOUT_STATUS == "missing" ? "layout_status_missing"
                      : LAYOUT_STATUS == "bad"   ? "layout_status_bad"
                                                 : "layout_chosen";
    set_status(qs(t(key, {{"path", LAYOUT_PATH}})));
}

void BankDraftApp::choose_layout()
{
    run_command(root, [this] {
        QString chosen = dialogs().open_file_name(root, qs(t("layout_choose")), qs(APP_DIR),
                                                  {QStringLiteral("JSON files (*.json)"),
                                                   QStringLiteral("All files (*.*)")});
        // A cancelled dialog gives an empty name and changes nothing.
        if (chosen.isEmpty())
            return;
        const std::string path = ss(chosen);
        try {
            // Read only as a test, its result dropped: an Error leaves through the handler before
            // the path, folder or configuration is touched.
            read_form_layout(path);
        } catch (const Error&) {
            // The layout in use stays as it was.
            LAYOUT_STATUS = "bad";
            set_status(qs(t("layout_status_bad", {{"path", path}})));
            return;
        }
        LAYOUT_PATH = path;
        LAYOUT_DIR = std::filesystem::path(path).parent_path().string();
        LAYOUT_STATUS = "ok";
        // The same flag that _generate_pdf hands to compose_bill, set here as if the layout
        // warning had already been given.
        _layout_warned = true;
        save_config(LANG);
        set_status(qs(t("layout_chosen", {{"path", path}})));
    });
}

std::string BankDraftApp::_draft_field_text(const DraftView& record, const std::string& key) const
{
    return draft_field_text(record, key);
}

std::string BankDraftApp::_generate_pdf(const DraftView& record, bool show_bg)
{
    // The flag goes by address, so its state is shared by all compositions of this object; the
    // callback puts the composer's text in the status bar.
    return compose_bill(record, show_bg, {&_layout_warned, [this](const std::string& text) { set_status(qs(text)); }});
}

void BankDraftApp::toggle_preview()
{
    run_command(root, [this] {
        if (preview_visible) {
            preview_frame->hide();
            preview_visible = false;
            return;
        }
        // A current selection replaces the remembered draft. Without one the earlier draft is
        // shown again, or an empty pane if there was none.
        if (auto selected = get_selected_id())
            _preview_draft_id = selected;
        preview_frame->show();
        preview_visible = true;
        if (_preview_draft_id) {
            // Let the layout settle so that the canvas has its real width.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            _update_preview(*_preview_draft_id);
        }
    });
}

void BankDraftApp::_on_tree_select()
{
    // Nothing is composed for a hidden pane; toggle_preview asks for the selection itself when it
    // opens.
    if (!preview_visible)
        return;
    auto selected = get_selected_id();
    if (!selected)
        return;
    _preview_draft_id = selected;
    run_command(root, [this, id = *selected] { _update_preview(id); });
}

void BankDraftApp::_update_preview(std::int64_t draft_id)
{
    // Cleared first, so a draft that no longer has a record leaves an empty canvas instead of
    // another draft's bill.
    preview_canvas->clear();
    std::optional<DraftView> record = read_pane_record(draft_id);
    if (!record)
        return;
    const QRect region(0, 0, _pw, _ph);
    // Centres the message on the page area, not on the visible canvas: a 600 x 400 page puts it at
    // 300, 200.
    auto show_failure = [&](const char* message) {
        preview_canvas->draw_text(QString::fromUtf8(message), QPoint(_pw / 2, _ph / 2), Qt::red, failure_font());
        preview_canvas->set_scroll_region(region);
    };
    // Declared outside the first try block so that the file is still held while the second one
    // renders it.
    std::optional<TempFile> pdf;
    try {
        pdf.emplace(TempFile::adopt(_generate_pdf(*record, true)));
    } catch (const std::exception& e) {
        // A composition failure is shown where the bill would be; the held
        // image stays for the next resize or render.
        show_failure(e.what());
        return;
    }
    try {
        // The new picture is complete before it replaces the held one, so a rendering failure
        // leaves _preview_bg as it was.
        auto image = std::make_shared<QImage>(to_qimage(render_preview_image(pdf->path(), PANE_DPI, _pw, _ph)));
        _preview_bg = std::move(image);
        preview_canvas->set_scroll_region(region);
        // The page is anchored by the middle of its top edge: in a canvas 800 wide it hangs from x
        // = 400. _on_preview_resize uses the same rule with the new width.
        preview_canvas->draw_image(*_preview_bg, QPoint(preview_canvas->visible_size().width() / 2, 0),
                                   PreviewCanvas::Anchor::top_centre);
    } catch (const std::exception& e) {
        show_failure(e.what());
    }
}

void BankDraftApp::_on_preview_resize(int canvas_width)
{
    // Until a first rendering has succeeded there is no picture to move, and whatever the canvas
    // shows is left alone.
    if (!_preview_bg)
        return;
    preview_canvas->clear();
    preview_canvas->draw_image(*_preview_bg, QPoint(canvas_width / 2, 0), PreviewCanvas::Anchor::top_centre);
}

void BankDraftApp::_on_preview_scroll(int delta) { preview_canvas->scroll_units(Qt::Vertical, wheel_units(delta)); }

// Wired to on_wheel_shift: the same wheel_units conversion as the vertical scroll, applied
// sideways.
void BankDraftApp::_on_preview_scroll_h(int delta)
{
    preview_canvas->scroll_units(Qt::Horizontal, wheel_units(delta));
}

}  // namespace bank_draft
