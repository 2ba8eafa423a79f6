/*
 * Shows a draft, new or stored, as a form and takes the entries through checks and questions into
 * the database. The constructor fills the widgets from the stored draft or a blank form, then
 * _set_started records what they show; has_changes, and through it reject, compares against that
 * record. save() resolves the shown names to identities, checks the form, asks about duplicates
 * and writes, passing the version read with the draft. If another clerk got there first, reload()
 * can replace the entries, the version and the starting record together. payees_ and drawers_ must
 * stay in step with their drop-downs, because names are resolved through them.
 */
#include "draft_dialog.h"

#include "edit_conflict_prompt.h"
#include "records/edit_conflict.h"
#include "app_paths.h"
#include "date_picker.h"
#include "party_manager.h"
#include "render/widgets/composer.h"
#include "render/widgets/draft_preview.h"
#include "settings.h"
#include "status_text.h"
#include "store/database.h"
#include "translations.h"
#include "widgets/command_guard.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"
#include "widgets/window_placement.h"
#include "window_helpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string_view>
#include <utility>

namespace bank_draft {
namespace {

// Entry rows below the two drop-downs: form key and label key.
const std::pair<std::string_view, const char*> ENTRY_ROWS[] = {
    {"date", "field_date"},
    {"due_date", "field_due_date"},
    {"amount", "field_amount"},
    {"invoice_date", "field_invoice_date"},
    {"invoice_number", "field_invoice_number"},
    {"purpose", "field_purpose"},
    {"observation", "field_observation"},
};


// Null for an unknown key. The callers dereference the result unchecked, so a key added to
// ENTRY_ROWS needs its branch here too.
std::string* form_field(DraftForm& f, const std::string& key)
{
    if (key == "date") return &f.date;
    if (key == "due_date") return &f.due_date;
    if (key == "amount") return &f.amount;
    if (key == "invoice_date") return &f.invoice_date;
    if (key == "invoice_number") return &f.invoice_number;
    if (key == "purpose") return &f.purpose;
    if (key == "observation") return &f.observation;
    return nullptr;
}

// 33 characters wide at most; a long name must not widen the drop-down.
void names_width(QComboBox* box)
{
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    set_width_chars(box, 33);
}

QPushButton* plain_button(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);  // Return presses Save, whichever button has the focus
    return b;
}

}  // namespace

DraftDialog::DraftDialog(QWidget* parent, Composer& composer, const QString& title,
                         std::optional<std::int64_t> draft_id)
    : QDialog(parent), composer_(composer), draft_id_(draft_id)
{
    setWindowTitle(title);
    setModal(true);
    place_centred(this, 500, 560);
    setFixedSize(500, 560);

    // A draft removed meanwhile opens like a new one but keeps its identity.
    DraftForm form = new_draft_form();
    std::optional<std::int64_t> payee_id, drawer_id;
    if (draft_id) {
        // The version must come from the same read as the texts: it is what a later save is
        // checked against, and a newer one would let that save overwrite changes never shown here.
        if (auto stored = read_draft_for_edit(DB_PATH, *draft_id)) {
            form = std::move(stored->form);
            payee_id = stored->payee_id;
            drawer_id = stored->drawer_id;
            version_ = stored->version;
        }
    }
    // Read before the rows are built, as add_party_row both fills its box from the list and looks
    // up the draft's name in it.
    payees_ = read_names(DB_PATH, PAYEES);
    drawers_ = read_names(DB_PATH, DRAWERS);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(15, 15, 15, 15);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(8);
    outer->addLayout(grid);
    int row = 0;

    // `box` refers to the member pointer itself, so payee_box_ and drawer_box_ are set here. The
    // click handler outlives this call and therefore copies `edit`.
    auto add_party_row = [&](const char* label_key, QComboBox*& box, const NameList& list,
                             std::optional<std::int64_t> id, void (DraftDialog::*edit)()) {
        box = new QComboBox(this);
        names_width(box);
        _fill_names(box, list, qs(name_of(list, id)));
        add_form_row(grid, row, form_label(qs(t(label_key)), this), box, {});
        auto* button = plain_button(qs(t("btn_edit")), this);
        button->setFixedWidth(char_width(button, 10));
        grid->addWidget(button, row, 2);
        connect(button, &QPushButton::clicked, this, [this, edit] { run_command(this, [&] { (this->*edit)(); }); });
        ++row;
    };
    add_party_row("field_select_payee", payee_box_, payees_, payee_id, &DraftDialog::_edit_payee_from_draft);
    add_party_row("field_select_drawer", drawer_box_, drawers_, drawer_id, &DraftDialog::_edit_drawer_from_draft);

    for (const auto& [key, label_key] : ENTRY_ROWS) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(qs(key));
        set_width_chars(edit, 35);
        edit->setText(qs(*form_field(form, std::string(key))));
        // A text longer than the entry shows its beginning rather than its end.
        edit->setCursorPosition(0);
        add_form_row(grid, row, form_label(qs(t(label_key)), this), edit, {});
        // Matches "date", "due_date" and "invoice_date", so these three get a calendar button in
        // the third column.
        if (key.ends_with("date")) {
            auto* picker = new DatePicker(edit, this);
            grid->addWidget(picker, row, 2, Qt::AlignLeft);
            pickers_[std::string(key)] = picker;
        }
        ++row;
        entries_[std::string(key)] = edit;
        // `row` has already moved past the amount, so the words take the next grid row and the
        // following entry goes below them.
        if (key == "amount")
            _add_amount_words(grid, row++, edit);
    }

    status_box_ = new QComboBox(this);
    names_width(status_box_);
    for (const char* key : STATUS_KEYS)
        status_box_->addItem(qs(t(key)));
    // A stored status outside the offered texts (the other language, or an
    // old value) is shown as it is, drawn like a chosen text.
    QPalette pal = status_box_->palette();
    pal.setColor(QPalette::PlaceholderText, pal.color(QPalette::ButtonText));
    status_box_->setPalette(pal);
    // Must follow the addItem calls, since it searches the offered texts for the status.
    _show_status(qs(form.status));
    add_form_row(grid, row++, form_label(qs(t("field_status")), this), status_box_, {});
    grid->setRowStretch(row, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 0, 20, 15);
    buttons->setSpacing(10);
    auto* preview = plain_button(qs(t("btn_preview")), this);
    auto* cancel = plain_button(qs(t("btn_cancel")), this);
    auto* save_btn = plain_button(qs(t("btn_save")), this);
    save_btn->setDefault(true);
    buttons->addWidget(preview);
    // Only a stored draft has sheets printed.
    if (draft_id_) {
        auto* history = plain_button(qs(t("history_btn_draft")), this);
        history->setObjectName(QStringLiteral("btn_history_draft"));
        buttons->addWidget(history);
        connect(history, &QPushButton::clicked, this, &DraftDialog::history_requested);
    }
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(save_btn);
    outer->addLayout(buttons);
    // The preview runs wholly inside run_command. Save is connected directly because save() wraps
    // only its database work that way.
    connect(preview, &QPushButton::clicked, this, [this] { run_command(this, [this] { _preview(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_btn, &QPushButton::clicked, this, [this] { save(); });

    // Comes last because form() reads the status box and every entry.
    _set_started();
}

// Taken from the widgets and not from the stored draft, so a name that its drop-down could not
// find, or a text an entry altered on being filled, does not count as the user's change.
void DraftDialog::_set_started()
{
    started_ = form();
    started_payee_ = _shown(payee_box_);
    started_drawer_ = _shown(drawer_box_);
}

DatePicker* DraftDialog::date_picker(const std::string& key) const
{
    auto it = pickers_.find(key);
    return it == pickers_.end() ? nullptr : it->second;
}

bool DraftDialog::has_changes() const
{
    return form() != started_ || _shown(payee_box_) != started_payee_ || _shown(drawer_box_) != started_drawer_;
}

// Cancel, Escape and closing the window all arrive here, so each asks before edits are lost. A
// successful save ends through accept() and is not asked.
void DraftDialog::reject()
{
    if (has_changes() && !dialogs().ask_yes_no(this, qs(t("confirm_title")), qs(t("dlg_confirm_discard"))))
        return;
    QDialog::reject();
}

// The amount in words under its entry, following every keystroke: a typed
// "1.234,5" in English reads at once as one dinar and some millimes.
void DraftDialog::_add_amount_words(QGridLayout* grid, int row, QLineEdit* amount)
{
    amount_words_ = new QLabel(this);
    amount_words_->setObjectName("amount_words");
    amount_words_->setWordWrap(true);
    amount_words_->setTextFormat(Qt::PlainText);
    grid->addWidget(amount_words_, row, 1, 1, 2);
    auto show_words = [this](const QString& typed) { amount_words_->setText(qs(typed_amount_words(ss(typed), LANG))); };
    connect(amount, &QLineEdit::textChanged, this, show_words);
    // The entry was filled before the signal was connected, so the first words have to be shown by
    // hand.
    show_words(amount->text());
}

// Selects the item with exactly the text `shown`, or none when it is empty or absent from the
// list. A payee renamed in the register is thus no longer selected here, and has_changes() then
// reports a change if one was selected at the start. `shown` has to be taken from the box before
// the call, as clear() drops the selection.
void DraftDialog::_fill_names(QComboBox* box, const NameList& list, const QString& shown)
{
    box->clear();
    for (const auto& e : list)
        box->addItem(qs(e.name));
    box->setCurrentIndex(shown.isEmpty() ? -1 : box->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// No selection reads as an empty text, which _fill_names turns back into no selection.
QString DraftDialog::_shown(const QComboBox* box) { return box->currentIndex() < 0 ? QString() : box->currentText(); }

// A status with no match leaves index -1 and appears as placeholder text. The stored text and the
// index it opened at are kept as a pair, which form() needs to tell an untouched status from a
// chosen one.
void DraftDialog::_show_status(const QString& status)
{
    // A status saved in the other language selects its match in this one.
    const QString shown = qs(status_in_language(ss(status)));
    int i = status_box_->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
    status_box_->setPlaceholderText(i < 0 ? status : QString());
    status_box_->setCurrentIndex(i);
    stored_status_ = status;
    started_status_index_ = i;
}

QLineEdit* DraftDialog::entry(const std::string& key) const
{
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : it->second;
}

DraftForm DraftDialog::form() const
{
    DraftForm f;
    // entries_ is filled only from ENTRY_ROWS, whose keys form_field knows, so the pointer is not
    // null.
    for (const auto& [key, edit] : entries_)
        *form_field(f, key) = ss(edit->text());
    // Left as it opened, the status keeps its stored text: nothing the user
    // did not touch is rewritten.
    const int i = status_box_->currentIndex();
    // If the stored status opened at index 2, index 2 gives back the stored text and any other
    // index the text shown. Choosing another status and returning to 2 is therefore no change. An
    // unlisted status works alike with -1.
    f.status = ss(i == started_status_index_ ? stored_status_ : status_box_->currentText());
    return f;
}

std::optional<std::int64_t> DraftDialog::_get_selected_id(const QString& shown, const NameList& list)
{
    return resolve_name(list, ss(shown));
}

// The list and the box are renewed together, and the name shown stays selected if the register
// still has it.
void DraftDialog::load_payees()
{
    payees_ = read_names(DB_PATH, PAYEES);
    _fill_names(payee_box_, payees_, _shown(payee_box_));
}

void DraftDialog::load_drawers()
{
    drawers_ = read_names(DB_PATH, DRAWERS);
    _fill_names(drawer_box_, drawers_, _shown(drawer_box_));
}

void DraftDialog::_edit_payee_from_draft()
{
    // Returns only once the register window is destroyed, so the names read next include what was
    // added, renamed or deleted in it.
    _open_register(new PayeeManager(this));
    load_payees();
}

void DraftDialog::_edit_drawer_from_draft()
{
    _open_register(new DrawerManager(this));
    load_drawers();
}

void DraftDialog::_open_register(PartyManager* manager)
{
    // Connected before the wait, because the manager no longer exists when the next call returns
    // and must not be touched after it.
    connect(manager, &PartyManager::closed, this, &DraftDialog::register_closed);
    show_and_wait_destroyed(manager);
}

void DraftDialog::save()
{
    auto checked = check_draft(_get_selected_id(_shown(payee_box_), payees_),
                               _get_selected_id(_shown(drawer_box_), drawers_), form(), started_);
    // The result holds either the key of the message to show or the draft ready to write; nothing
    // has been written yet.
    if (auto* failed = std::get_if<std::string>(&checked)) {
        dialogs().warning(this, qs(t("validation_title")), qs(t(*failed)));
        // A failure that names no entry of this form gives null here: the warning is shown and the
        // focus is not moved.
        if (QLineEdit* wrong = entry(std::string(date_field_of_failure(*failed)))) {
            wrong->setFocus(Qt::OtherFocusReason);
            wrong->selectAll();
        }
        return;
    }
    // Stays false when the user declines a duplicate, when a conflict is caught and when the write
    // throws, so the dialog closes only after a completed write.
    bool written = false;
    std::optional<EditConflict> conflict;
    run_command(this, [&] {
        const auto& draft = std::get<CheckedDraft>(checked);
        if (!_confirm_not_duplicate(draft))
            return;
        try {
            // A new draft takes its identity only when insert_draft returns. If that throws,
            // draft_id_ stays none and the next Save inserts again instead of updating.
            if (draft_id_)
                update_draft(DB_PATH, *draft_id_, draft, &version_);
            else
                draft_id_ = insert_draft(DB_PATH, draft);
        } catch (const EditConflict& e) {
            // Copied out of the lambda so that the refusal is told after run_command has finished;
            // reload() may then refill the form while the dialog stays open.
            conflict = e;
            return;
        }
        written = true;
    });
    if (conflict)
        tell_edit_refused(this, *conflict, [this] { reload(); });
    if (!written)
        return;  // the reason is shown; the entries stay, and Save tries again afresh
    // Sent before accept(), so directly connected receivers run before the dialog is closed.
    emit saved();
    accept();
}

// Replaces what the user typed with the draft as now stored. The draft is read first, so if it is
// gone the warning is given and the entries stay untouched.
void DraftDialog::reload()
{
    std::optional<StoredDraft> stored = draft_id_ ? read_draft_for_edit(DB_PATH, *draft_id_) : std::nullopt;
    if (!stored) {
        dialogs().warning(this, qs(t("edit_conflict_title")), qs(t("draft_conflict_deleted")));
        return;
    }
    // Read again because the other clerk may have given the draft a payee or drawer added since
    // this dialog opened; the old lists could not name it.
    payees_ = read_names(DB_PATH, PAYEES);
    drawers_ = read_names(DB_PATH, DRAWERS);
    _fill_names(payee_box_, payees_, qs(name_of(payees_, stored->payee_id)));
    _fill_names(drawer_box_, drawers_, qs(name_of(drawers_, stored->drawer_id)));
    for (const auto& [key, edit] : entries_) {
        edit->setText(qs(*form_field(stored->form, key)));
        edit->setCursorPosition(0);
    }
    _show_status(qs(stored->form.status));
    version_ = stored->version;
    // The new texts become the starting state, so has_changes() is false again and closing asks
    // nothing.
    _set_started();
}

// True when the save may go on: no duplicate was found, or the user accepts it. A no returns to
// save() with nothing written and the entries kept. draft_id_ tells the search which draft is
// being saved, none for a new one.
bool DraftDialog::_confirm_not_duplicate(const CheckedDraft& draft)
{
    const std::optional<DuplicateDraft> other = find_duplicate(DB_PATH, draft, draft_id_);
    if (!other)
        return true;
    const char* key =
        other->rule == DuplicateDraft::same_invoice ? "warn_duplicate_invoice" : "warn_duplicate_amount";
    return dialogs().ask_yes_no(this, qs(t("warn_duplicate_title")),
                                qs(t(key, {{"serial", other->serial}, {"date", other->date}})));
}

// Uses the entries as they stand, unsaved and without check_draft, so an incomplete draft can be
// previewed. The same drawer identity goes into the record and picks the layout, which keeps the
// two in agreement.
void DraftDialog::_preview()
{
    const auto drawer_id = _get_selected_id(_shown(drawer_box_), drawers_);
    const DraftView record = draft_preview_record(DB_PATH, _get_selected_id(_shown(payee_box_), payees_), drawer_id, form());
    show_draft_preview(this, record, composer_.layout_of_drawer(drawer_id), composer_);
}

}  // namespace bank_draft
