// The form layout and the preview pane's commands.
#include "bank_draft_app.h"

#include "app_paths.h"
#include "errors.h"
#include "main_window.h"
#include "records/widgets/drafts_tab.h"
#include "render/form_layout.h"
#include "render/layout_choice.h"
#include "render/widgets/composer.h"
#include "render/widgets/preview_pane.h"
#include "settings.h"

#include <QSplitter>
#include "translations.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"

namespace bank_draft {

void BankDraftApp::_show_layout_status()
{
    load_form_layout();
    _set_status(qs(layout_status_text(LAYOUT_STATUS, LAYOUT_PATH)));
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
            choose_layout_file(path);
        } catch (const Error&) {
            _set_status(qs(layout_status_text(LAYOUT_STATUS, path)));
            return;
        }
        composer_->layout_chosen();
        save_config(LANG);
        _set_status(qs(layout_status_text(LAYOUT_STATUS, path)));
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
