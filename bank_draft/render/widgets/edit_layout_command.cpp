#include "edit_layout_command.h"

#include "app_paths.h"
#include "composer.h"
#include "errors.h"
#include "layout_editor.h"
#include "render/bill.h"
#include "render/form_layout.h"
#include "render/layout_document.h"
#include "store/database.h"
#include "store/drawer_layout.h"
#include "translations.h"
#include "widgets/command_guard.h"
#include "widgets/qt_text.h"

#include <QWidget>

#include <filesystem>

namespace bank_draft {

EditLayoutCommand::EditLayoutCommand(Composer& composer, QWidget* parent)
    : QObject(parent), composer_(composer), parent_(parent)
{
}

namespace {

LayoutDocument document_of(const BillLayout& layout)
{
    if (layout.status != LayoutStatus::missing) {
        try {
            return LayoutDocument::from_file(layout.path);
        } catch (const Error& e) {
            throw Error(t("layout_status_bad", {{"path", layout.path}}) + "\n" + e.what());
        }
    }
    // A first layout starts from the positions that print today.
    std::error_code ec;
    const std::string scan = path_in(utf8_of(fs_path(layout.path).parent_path()), DEFAULT_FORM_SCAN);
    return LayoutDocument::from_builtin(std::filesystem::exists(fs_path(scan), ec) ? scan : "");
}

}  // namespace

void EditLayoutCommand::run(std::optional<std::int64_t> draft_id)
{
    const std::optional<Bill> bill = draft_id ? composer_.bill_of_draft(*draft_id) : std::nullopt;
    // The form of the selected draft's bank, when its drawer has one.
    const BillLayout layout = bill ? bill->layout : composer_.layout_of_drawer(std::nullopt);
    LayoutEditor editor(document_of(layout), qs(layout.path), bill ? bill->record : layout_sample_record(), parent_);
    connect(&editor, &LayoutEditor::saved, this, &EditLayoutCommand::saved);
    const std::string drawer = bill ? bill->record.text("drawer_name") : std::string();
    connect(&editor, &LayoutEditor::saved_as, this, [this, layout, drawer](const QString& path) {
        if (!layout.drawer_id) {
            emit program_layout_saved_as(path);
            return;
        }
        // Told over the editor, which stays open: the copy is saved, only
        // the drawer still points at the original.
        run_command(parent_, [&] {
            Connection conn(DB_PATH);
            set_drawer_layout(conn, *layout.drawer_id, ss(path));
            emit drawer_layout_saved_as(qs(drawer), path);
        });
    });
    editor.exec();
    emit finished();
}

}  // namespace bank_draft
