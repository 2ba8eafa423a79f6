/*
 * Turns a failed settings write into an error box and a false result; an exception not derived
 * from Error passes through to the caller.
 */
#include "settings_save.h"

#include "dialogs.h"
#include "errors.h"
#include "qt_text.h"
#include "settings.h"
#include "translations.h"

namespace bank_draft {

bool save_settings_or_tell(QWidget* parent)
{
    try {
        save_config(LANG);
        return true;
    } catch (const Error& e) {
        dialogs().error(parent, qs(t("err_title")), qs(e.what()));
        return false;
    }
}

}  // namespace bank_draft
