#pragma once

#include "records/edit_conflict.h"
#include "records/party_kind.h"

#include <QDialog>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class QGridLayout;
class QLabel;
class QLineEdit;

namespace bank_draft {

class LengthLimitValidator;

// The modal dialog that creates or changes one payee or drawer. Built
// completely by its constructor; the register that opens it shows it and
// refills its list on saved().
class PartyDialog : public QDialog {
    Q_OBJECT
public:
    // `id` none for a new row.
    PartyDialog(QWidget* parent, const PartyKind& kind, const QString& title, std::optional<std::int64_t> id);

    // Checks, asks about a second row of the same name or an account that is
    // not 20 digits, writes, tells saved() and closes. A failed check or
    // write, or No to a question, leaves the dialog open with every entry.
    // A save refused because someone else saved the row since it was read
    // offers to load their version; one deleted since is told.
    void save();
    // Shows the row as it is stored now, in place of the entries.
    void reload();

    QLineEdit* entry(std::string_view column) const;  // none for an unknown column

signals:
    void saved();

protected:
    // Another row below the register's fields.
    void add_row(QLabel* label, QWidget* field);
    // After the row `id` was written, in the same command: what the dialog
    // keeps beside the register's columns.
    virtual void written(std::int64_t id) { (void)id; }
    // After reload() read the row `id` again: what the dialog keeps beside it.
    virtual void reread(std::int64_t id) { (void)id; }

private:
    // An edit refused in a limited entry: says why, once per burst of keys.
    void _refused(const QString& field);
    void _show_values(const std::vector<std::string>& values);

    const PartyKind& kind_;
    QGridLayout* grid_ = nullptr;
    std::optional<std::int64_t> id_;
    RowVersion version_;  // the stored row's, on a server
    std::optional<std::vector<std::string>> started_;  // the stored values; none for a new row
    bool refusal_pending_ = false;
    std::vector<QLineEdit*> entries_;  // in field order
    LengthLimitValidator* limit_ = nullptr;  // the limited entry's, when the kind has one
};

class PayeeDialog final : public PartyDialog {
    Q_OBJECT
public:
    PayeeDialog(QWidget* parent, const QString& title, std::optional<std::int64_t> id);
};

// Also holds the drawer's own layout file (empty: the layout in use).
class DrawerDialog final : public PartyDialog {
    Q_OBJECT
public:
    DrawerDialog(QWidget* parent, const QString& title, std::optional<std::int64_t> id);
    QLineEdit* layout_entry() const { return layout_; }
    // Asks for a layout file; a usable one goes into the entry.
    void choose_layout();

protected:
    void written(std::int64_t id) override;
    void reread(std::int64_t id) override;

private:
    QLineEdit* layout_;
};

}  // namespace bank_draft
