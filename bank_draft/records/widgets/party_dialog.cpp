#include "party_dialog.h"

#include "edit_conflict_prompt.h"
#include "records/edit_conflict.h"
#include "length_limit_validator.h"
#include "app_paths.h"
#include "errors.h"
#include "records/party_store.h"
#include "render/form_layout.h"
#include "store/database.h"
#include "store/drawer_layout.h"
#include "translations.h"
#include "widgets/command_guard.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"
#include "widgets/window_placement.h"
#include "window_helpers.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace bank_draft {

PartyDialog::PartyDialog(QWidget* parent, const PartyKind& kind, const QString& title,
                         std::optional<std::int64_t> id)
    : QDialog(parent), kind_(kind), id_(id)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    place_centred(this, kind.dialog_width, kind.dialog_height);
    setFixedSize(kind.dialog_width, kind.dialog_height);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* grid = grid_ = new QGridLayout;
    grid->setContentsMargins(15, 15, 15, 15);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(8);
    outer->addLayout(grid);

    std::vector<std::string> values = party_starting_values(kind);
    if (id) {
        // A row deleted meanwhile starts like a new one.
        if (auto stored = read_party_for_edit(DB_PATH, kind, *id)) {
            values = std::move(stored->values);
            version_ = stored->version;
        }
        started_ = values;
    }
    for (std::size_t i = 0; i < kind.fields.size(); ++i) {
        const PartyField& f = kind.fields[i];
        auto* edit = new QLineEdit(this);
        edit->setObjectName(qs(f.column));
        set_width_chars(edit, kind.entry_chars);
        if (kind.limited_field == i) {
            auto* limit = limit_ = new LengthLimitValidator(kind.limited_length, edit, qs(kind.limited_uncounted));
            limit->set_program_text(qs(values[i]));
            edit->setValidator(limit);
            connect(limit, &LengthLimitValidator::refused, this,
                    [this, field = qs(t(f.label_key))] { _refused(field); });
        }
        edit->setText(qs(values[i]));
        edit->setCursorPosition(0);
        add_form_row(grid, static_cast<int>(i), form_label(qs(t(f.label_key)), this), edit, {});
        entries_.push_back(edit);
    }
    outer->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 0, 20, 15);
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(qs(t("btn_cancel")), this);
    auto* save_btn = new QPushButton(qs(t("btn_save")), this);
    for (auto* b : {cancel, save_btn}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    save_btn->setDefault(true);  // Return saves
    outer->addLayout(buttons);
    connect(save_btn, &QPushButton::clicked, this, [this] { save(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Finds the field by its column name and uses the same index in entries_, so the constructor must
// add exactly one entry per field. Rows added through add_row are not found here.
QLineEdit* PartyDialog::entry(std::string_view column) const
{
    for (std::size_t i = 0; i < kind_.fields.size(); ++i)
        if (kind_.fields[i].column == column)
            return entries_[i];
    return nullptr;
}

void PartyDialog::save()
{
    std::vector<std::string> values;
    for (auto* e : entries_)
        values.push_back(ss(e->text()));
    if (auto failed = check_party(kind_, values)) {
        dialogs().warning(this, qs(t("validation_title")), qs(t(*failed)));
        return;
    }
    bool asked = false;
    run_command(this, [&] {
        for (const std::string& question : party_questions(DB_PATH, kind_, values, id_, started_))
            if (!dialogs().ask_yes_no(this, qs(t("confirm_title")), qs(question)))
                return;
        asked = true;
    });
    if (!asked)
        return;
    bool done = false;
    std::optional<EditConflict> conflict;
    run_command(this, [&] {
        try {
            if (id_)
                update_party(DB_PATH, kind_, *id_, values, &version_);  // the version moves with the save
            else
                id_ = insert_party(DB_PATH, kind_, values);  // a retry after a failure below updates it
        } catch (const EditConflict& e) {
            conflict = e;
            return;
        }
        written(*id_);
        done = true;
    });
    if (conflict)
        tell_edit_refused(this, *conflict, [this] { reload(); });
    if (!done)
        return;  // the reason is shown; the entries stay for another try
    emit saved();
    accept();
}

void PartyDialog::reload()
{
    std::optional<StoredParty> stored = id_ ? read_party_for_edit(DB_PATH, kind_, *id_) : std::nullopt;
    if (!stored) {
        dialogs().warning(this, qs(t("edit_conflict_title")), qs(t(kind_.conflict_deleted_key)));
        return;
    }
    _show_values(stored->values);
    version_ = stored->version;
    started_ = stored->values;
    reread(*id_);
}

void PartyDialog::_show_values(const std::vector<std::string>& values)
{
    for (std::size_t i = 0; i < entries_.size() && i < values.size(); ++i) {
        // The stored text is shown whole, even past the entry's limit.
        if (limit_ && kind_.limited_field == i)
            limit_->set_program_text(qs(values[i]));
        entries_[i]->setText(qs(values[i]));
        entries_[i]->setCursorPosition(0);
    }
}

void PartyDialog::_refused(const QString& field)
{
    // Shown once the key or the paste is done with, not inside the entry's
    // own handling of it; a held key gives one message, not one per repeat.
    if (refusal_pending_)
        return;
    refusal_pending_ = true;
    QTimer::singleShot(0, this, [this, field] {
        dialogs().warning(this, qs(t("validation_title")),
                          qs(t("validation_too_long",
                               {{"field", ss(field)}, {"n", static_cast<std::int64_t>(kind_.limited_length)}})));
        // Cleared after the warning call, so refusals that arrive before it returns are dropped.
        refusal_pending_ = false;
    });
}

// The dialog's size is fixed, so it has to grow by what the row takes: with the vertical spacing
// of 8, a field whose size hint is 24 high adds 32.
void PartyDialog::add_row(QLabel* label, QWidget* field)
{
    const int row = grid_->rowCount();
    add_form_row(grid_, row, label, field, {});
    setFixedHeight(height() + field->sizeHint().height() + grid_->verticalSpacing());
}

PayeeDialog::PayeeDialog(QWidget* parent, const QString& title, std::optional<std::int64_t> id)
    : PartyDialog(parent, PAYEES, title, id)
{
}

DrawerDialog::DrawerDialog(QWidget* parent, const QString& title, std::optional<std::int64_t> id)
    : PartyDialog(parent, DRAWERS, title, id)
{
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    layout_ = new QLineEdit(holder);
    layout_->setObjectName(QStringLiteral("drawer_layout"));
    layout_->setPlaceholderText(qs(t("drawer_layout_in_use")));
    layout_->setClearButtonEnabled(true);
    auto* choose = new QPushButton(QStringLiteral("..."), holder);
    choose->setObjectName(QStringLiteral("drawer_layout_choose"));
    choose->setAutoDefault(false);
    choose->setToolTip(qs(t("layout_choose")));
    row->addWidget(layout_, 1);
    row->addWidget(choose);
    add_row(form_label(qs(t("drawer_layout_label")), this), holder);
    if (id)
        reread(*id);
    connect(choose, &QPushButton::clicked, this, [this] { run_command(this, [this] { choose_layout(); }); });
}

void DrawerDialog::choose_layout()
{
    const QString chosen = dialogs().open_file_name(
        this, qs(t("layout_choose")), layout_->text().isEmpty() ? qs(APP_DIR) : QFileInfo(layout_->text()).absolutePath(),
        {QStringLiteral("JSON files (*.json)"), QStringLiteral("All files (*.*)")});
    if (chosen.isEmpty())
        return;
    try {
        // Read only to learn whether the file is usable: the result is dropped, and an Error
        // leaves the entry as it was.
        read_form_layout(ss(chosen));
    } catch (const Error& e) {
        dialogs().warning(this, qs(t("validation_title")),
                          qs(t("layout_status_bad", {{"path", ss(chosen)}}) + "\n" + e.what()));
        return;
    }
    layout_->setText(chosen);
}

void DrawerDialog::reread(std::int64_t id)
{
    Connection conn(DB_PATH);
    layout_->setText(qs(drawer_layout(conn, id).value_or("")));
}

void DrawerDialog::written(std::int64_t id)
{
    Connection conn(DB_PATH);
    set_drawer_layout(conn, id, ss(layout_->text().trimmed()));
}

}  // namespace bank_draft
