// The form layout and the preview pane's commands.
#include "bank_draft_app.h"

#include "app_paths.h"
#include "errors.h"
#include "main_window.h"
#include "records/widgets/drafts_tab.h"
#include "render/bill.h"
#include "render/form_layout.h"
#include "render/layout_choice.h"
#include "render/layout_document.h"
#include "render/widgets/composer.h"
#include "render/widgets/layout_editor.h"
#include "render/widgets/preview_pane.h"
#include "settings.h"
#include "store/database.h"
#include "store/drawer_layout.h"
#include "translations.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"
#include "widgets/settings_save.h"

#include <QSplitter>

#include <filesystem>

namespace bank_draft {

void BankDraftApp::_show_layout_status()
{
    const BillLayout in_use = program_bill_layout(composer_->layout_in_use());
    LAYOUT_STATUS = in_use.status;
    _set_status(qs(layout_status_text(in_use.status, in_use.path)));
}

void BankDraftApp::choose_layout()
{
    _run([this] {
        const QString chosen = dialogs().open_file_name(
            window_, qs(t("layout_choose")), qs(APP_DIR),
            {QStringLiteral("JSON files (*.json)"), QStringLiteral("All files (*.*)")});
        if (chosen.isEmpty())
            return;
        const std::string path = ss(chosen);
        try {
            _use_layout(path);
        } catch (const Error&) {
            // The layout in use stays as it was.
            LAYOUT_STATUS = LayoutStatus::bad;
            _set_status(qs(layout_status_text(LayoutStatus::bad, path)));
            return;
        }
        // The bill on the new form at once, not at the next selection.
        preview_->refresh();
    });
}

void BankDraftApp::_use_layout(const std::string& path)
{
    const LayoutInUse chosen = choose_layout_file(path);
    LAYOUT_PATH = chosen.path;
    LAYOUT_DIR = chosen.dir;
    LAYOUT_STATUS = LayoutStatus::ok;
    composer_->layout_chosen();
    save_settings_or_tell(window_);
    _set_status(qs(layout_status_text(LayoutStatus::ok, path)));
}

void BankDraftApp::edit_layout()
{
    _run([this] {
        const std::optional<std::int64_t> selected = get_selected_id();
        const std::optional<Bill> bill = selected ? composer_->bill_of_draft(*selected) : std::nullopt;
        // The form of the selected draft's bank, when its drawer has one.
        const BillLayout layout = bill ? bill->layout : composer_->layout_of_drawer(std::nullopt);
        const std::string& path = layout.path;
        std::optional<LayoutDocument> document;
        if (layout.status != LayoutStatus::missing) {
            try {
                document = LayoutDocument::from_file(path);
            } catch (const Error& e) {
                // Not started afresh over it: the user's file stays as it is.
                throw Error(t("layout_status_bad", {{"path", path}}) + "\n" + e.what());
            }
        } else {
            // A first layout starts from the positions that print today.
            std::error_code ec;
            const std::string scan = path_in(utf8_of(fs_path(path).parent_path()), DEFAULT_FORM_SCAN);
            document = LayoutDocument::from_builtin(std::filesystem::exists(fs_path(scan), ec) ? scan : "");
        }
        LayoutEditor editor(std::move(*document), qs(path), bill ? bill->record : layout_sample_record(), window_);
        QObject* ctx = ctx_.get();
        QObject::connect(&editor, &LayoutEditor::saved, ctx,
                         [this](const QString& p) { _set_status(qs(t("editor_saved", {{"path", ss(p)}}))); });
        // A copy of a drawer's own layout becomes that drawer's layout; a
        // copy of the program's layout becomes the program's.
        const std::string drawer = bill ? bill->record.text("drawer_name") : std::string();
        QObject::connect(&editor, &LayoutEditor::saved_as, ctx, [this, layout, drawer](const QString& p) {
            _run([&] {
                if (!layout.drawer_id) {
                    _use_layout(ss(p));
                    return;
                }
                Connection conn(DB_PATH);
                set_drawer_layout(conn, *layout.drawer_id, ss(p));
                _set_status(qs(t("layout_drawer_saved_as", {{"drawer", drawer}, {"path", ss(p)}})));
            });
        });
        editor.exec();
        // Whatever was saved shows at once.
        preview_->refresh();
    });
}

void BankDraftApp::toggle_preview()
{
    _run([this] {
        preview_->toggle(get_selected_id());
        // The height the user gave the pane, within what the window allows.
        if (!preview_->isHidden() && PREVIEW_HEIGHT) {
            const int total = split_->height() - split_->handleWidth();
            split_->setSizes({total - *PREVIEW_HEIGHT, *PREVIEW_HEIGHT});
        }
    });
}

}  // namespace bank_draft
