#pragma once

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

// The modal dialog that creates or changes one payee or drawer. Built
// completely by its constructor; the register that opens it shows it and
// refills its list on saved().
class PartyDialog : public QDialog {
    Q_OBJECT
public:
    // `id` none for a new row.
    PartyDialog(QWidget* parent, const PartyKind& kind, const QString& title, std::optional<std::int64_t> id);

    // Checks, writes, tells saved() and closes. A failed check or write
    // leaves the dialog open with every entry.
    void save();

    QLineEdit* entry(std::string_view column) const;  // none for an unknown column

signals:
    void saved();

protected:
    // Another row below the register's fields.
    void add_row(QLabel* label, QWidget* field);
    // After the row `id` was written, in the same command: what the dialog
    // keeps beside the register's columns.
    virtual void written(std::int64_t id) { (void)id; }

private:
    const PartyKind& kind_;
    QGridLayout* grid_ = nullptr;
    std::optional<std::int64_t> id_;
    std::vector<QLineEdit*> entries_;  // in field order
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

private:
    QLineEdit* layout_;
};

}  // namespace bank_draft
