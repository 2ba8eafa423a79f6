#include "edit_conflict_prompt.h"

#include "records/edit_conflict.h"
#include "translations.h"
#include "widgets/command_guard.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"

#include <string>

namespace bank_draft {

void tell_edit_refused(QWidget* dialog, const EditConflict& conflict, const std::function<void()>& reload)
{
    const QString title = qs(t("edit_conflict_title"));
    if (conflict.cause() == EditConflict::Cause::deleted) {
        dialogs().warning(dialog, title, qs(conflict.what()));
        return;
    }
    if (dialogs().ask_yes_no(dialog, title, qs(std::string(conflict.what()) + "\n\n" + t("edit_conflict_reload"))))
        run_command(dialog, reload);
}

}  // namespace bank_draft
