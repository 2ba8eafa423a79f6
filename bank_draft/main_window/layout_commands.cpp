// The form layout and the preview pane's commands.
#include "bank_draft_app.h"

#include "app_paths.h"
#include "errors.h"
#include "main_window.h"
#include "records/widgets/drafts_tab.h"
#include "render/layout_choice.h"
#include "render/widgets/composer.h"
#include "render/widgets/edit_layout_command.h"
#include "render/widgets/preview_pane.h"
#include "settings.h"
#include "translations.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"
#include "widgets/settings_save.h"

#include <QSplitter>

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
    _run([this] { edit_layout_->run(get_selected_id()); });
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
