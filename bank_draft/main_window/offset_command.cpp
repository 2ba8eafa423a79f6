#include "bank_draft_app.h"

#include "main_window.h"
#include "offsets.h"
#include "settings.h"
#include "translations.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"
#include "widgets/settings_save.h"

#include <QLineEdit>

namespace bank_draft {

void BankDraftApp::apply_offset()
{
    if (!offset_x_ || !offset_y_)
        return;
    // Each offset is stored as soon as it reads, even when the other fails:
    // a refused entry goes back to the offset in use, the other keeps its own.
    const std::optional<double> x = parse_offset(ss(offset_x_->text()));
    if (x)
        PRINT_OFFSET_X_MM = *x;
    const std::optional<double> y = parse_offset(ss(offset_y_->text()));
    if (y)
        PRINT_OFFSET_Y_MM = *y;
    if (!x || !y) {
        offset_x_->setText(qs(offset_text(PRINT_OFFSET_X_MM)));
        offset_y_->setText(qs(offset_text(PRINT_OFFSET_Y_MM)));
        dialogs().warning(window_, qs(t("err_title")), QString::fromLatin1(kInvalidOffsetText));
        return;
    }
    if (!save_settings_or_tell(window_))
        return;
    _set_status(qs(offset_status_text(PRINT_OFFSET_X_MM, PRINT_OFFSET_Y_MM)));
}

}  // namespace bank_draft
