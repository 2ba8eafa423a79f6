/*
 * Runs a callback and turns an exception leaving it into an error box shown through the
 * replaceable dialogs().
 */
#include "command_guard.h"

#include "dialogs.h"
#include "translations.h"

#include <exception>

namespace bank_draft {

void run_command(QWidget* parent, const std::function<void()>& command)
{
    QString message;
    try {
        command();
        return;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        // A thrown value outside std::exception carries no text to show.
        message = QString::fromStdString(t("err_unexpected"));
    }
    dialogs().error(parent, QString::fromStdString(t("err_title")), message);
}

}  // namespace bank_draft
