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
    // that question, leaves the dialog open with every entry.
    void save();
    // Shows the bill as the form stands, without checks and without writing.
    void _preview();

    // The entries as they stand; the status is the text shown, whatever its language.
    DraftForm form() const;
    QComboBox* payee_box() const { return payee_box_; }
    QComboBox* drawer_box() const { return drawer_box_; }
    QComboBox* status_box() const { return status_box_; }
    QLineEdit* entry(const std::string& key) const;  // date, due_date, amount, invoice_date, ...
    QLabel* amount_words() const { return amount_words_; }
    // The draft edited, or the one a save of a new draft created.
    std::optional<std::int64_t> draft_id() const { return draft_id_; }

signals:
    // The draft was written.
    void saved();
    // A register opened from the dialog was closed: names may have changed.
    void register_closed();

private:
    static void _fill_names(QComboBox* box, const NameList& list, const QString& shown);
    static QString _shown(const QComboBox* box);
    void _show_status(const QString& status);
    // True when no other draft looks like the same bill, or the user saves anyway.
    bool _confirm_not_duplicate(const CheckedDraft& draft);
    void _add_amount_words(QGridLayout* grid, int row, QLineEdit* amount);
    void _open_register(PartyManager* manager);

    Composer& composer_;
    std::optional<std::int64_t> draft_id_;
    NameList payees_, drawers_;
    QComboBox* payee_box_ = nullptr;
    QComboBox* drawer_box_ = nullptr;
    QComboBox* status_box_ = nullptr;
    QLabel* amount_words_ = nullptr;
    std::map<std::string, QLineEdit*> entries_;
};

}  // namespace bank_draft
