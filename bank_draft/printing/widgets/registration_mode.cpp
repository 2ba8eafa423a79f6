/*
 * Adds the print format for the program's own sheet size and tells the user the outcome in one
 * message box, with no main window behind it. The configuration is loaded first.
 */
#include "registration_mode.h"

#include "app_paths.h"
#include "printing/form_registration.h"
#include "render/bill_layout.h"
#include "settings.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"

#include <QApplication>
#include <QIcon>

#include <filesystem>

namespace bank_draft {

int run_registration_mode()
{
    load_config();
    // The form of the program's layout: its own sheet size when it names one.
    const SheetSize sheet = layout_sheet(program_bill_layout({LAYOUT_PATH, LAYOUT_DIR}).layout);
    const RegistrationMessage message = registration_message(launch_add_print_format(sheet));
    // With an error code, a path that can't be checked counts as no icon instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(fs_path(ICON_PATH), ec))
        QApplication::setWindowIcon(QIcon(qs(ICON_PATH)));
    if (message.error)
        dialogs().error(nullptr, qs(message.title), qs(message.text));
    else
        dialogs().information(nullptr, qs(message.title), qs(message.text));
    return 0;
}

}  // namespace bank_draft
