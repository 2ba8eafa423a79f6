#include "bank_draft_app.h"

#include "main_window.h"
#include "offsets.h"
#include "settings.h"
#include "translations.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"

#include <QLineEdit>

namespace bank_draft {

void BankDraftApp::apply_offset()
{
    if (!offset_x_var || !offset_y_var)
        return;
    // X is stored as soon as it reads, even when Y then fails.
    const std::optional<double> x = parse_offset(ss(offset_x_var->text()));
    if (x)
        PRINT_OFFSET_X_MM = *x;
    const std::optional<double> y = x ? parse_offset(ss(offset_y_var->text())) : std::nullopt;
    if (y)
        PRINT_OFFSET_Y_MM = *y;
    if (!x || !y) {
        offset_x_var->setText(qs(offset_text(PRINT_OFFSET_X_MM)));
        offset_y_var->setText(qs(offset_text(PRINT_OFFSET_Y_MM)));
        dialogs().warning(root, qs(t("err_title")), QString::fromLatin1(kInvalidOffsetText));
        return;
    }
    save_config(LANG);
    set_status(qs(offset_status_text(PRINT_OFFSET_X_MM, PRINT_OFFSET_Y_MM)));
}

}  // namespace bank_draft
