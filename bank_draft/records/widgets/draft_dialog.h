#pragma once

#include "records/draft_store.h"

#include <QDialog>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;

namespace bank_draft {

class Composer;
class DatePicker;
class PartyManager;

// The modal dialog that creates or changes one draft. Built completely by its
// constructor; the opener runs exec() and so waits until it is closed. Its
// preview composes through `composer`.
class DraftDialog : public QDialog {
    Q_OBJECT
public:
    // `draft_id` none for a new draft.
    DraftDialog(QWidget* parent, Composer& composer, const QString& title, std::optional<std::int64_t> draft_id);

    // Open a register over the dialog, wait until it is destroyed, then
    // refresh the matching drop-down.
    void _edit_payee_from_draft();
    void _edit_drawer_from_draft();
    // Re-read the names; a shown name no longer among them is cleared.
    void load_payees();
    void load_drawers();
    static std::optional<std::int64_t> _get_selected_id(const QString& shown, const NameList& list);

    // Checks, asks before saving what looks like another draft's bill,
    // writes, tells saved() and closes. A failed check or write, or No to
    // that question, leaves the dialog open with every entry. A save refused
    // because someone else saved the draft since it was read offers to load
    // their version; one deleted since is told.
    void save();
    // Shows the draft as it is stored now, in place of the entries.
    void reload();
    // Shows the bill as the form stands, without checks and without writing.
    void _preview();
    // Escape, Cancel and the close control: asks before discarding changes.
    void reject() override;
    // True when an entry or a choice differs from what the dialog opened with.
    bool has_changes() const;

    // The entries as they stand. The status is the stored text while the
    // choice is left as it opened (a status stored in the other language
    // shows as its match in this one), else the text chosen.
    DraftForm form() const;
    QComboBox* payee_box() const { return payee_box_; }
    QComboBox* drawer_box() const { return drawer_box_; }
    QComboBox* status_box() const { return status_box_; }
    QLineEdit* entry(const std::string& key) const;  // date, due_date, amount, invoice_date, ...
    QLabel* amount_words() const { return amount_words_; }
    DatePicker* date_picker(const std::string& key) const;  // date, due_date, invoice_date
    // The draft edited, or the one a save of a new draft created.
    std::optional<std::int64_t> draft_id() const { return draft_id_; }

signals:
    // The draft was written.
    void saved();
    // A register opened from the dialog was closed: names may have changed.
    void register_closed();
    // The History button of a stored draft: its print history is asked for.
    void history_requested();

private:
    static void _fill_names(QComboBox* box, const NameList& list, const QString& shown);
    static QString _shown(const QComboBox* box);
    void _show_status(const QString& status);
    // True when no other draft looks like the same bill, or the user saves anyway.
    bool _confirm_not_duplicate(const CheckedDraft& draft);
    void _add_amount_words(QGridLayout* grid, int row, QLineEdit* amount);
    void _open_register(PartyManager* manager);
    void _set_started();

    Composer& composer_;
    std::optional<std::int64_t> draft_id_;
    RowVersion version_;  // the stored draft's, on a server
    NameList payees_, drawers_;
    QComboBox* payee_box_ = nullptr;
    QComboBox* drawer_box_ = nullptr;
    QComboBox* status_box_ = nullptr;
    QLabel* amount_words_ = nullptr;
    std::map<std::string, QLineEdit*> entries_;
    std::map<std::string, DatePicker*> pickers_;
    QString stored_status_;
    int started_status_index_ = -1;
    // What the dialog opened with, to tell changes.
    DraftForm started_;
    QString started_payee_, started_drawer_;
};

}  // namespace bank_draft
