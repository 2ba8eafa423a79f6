#pragma once

#include "records/party_kind.h"

#include <QDialog>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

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

private:
    const PartyKind& kind_;
    std::optional<std::int64_t> id_;
    std::vector<QLineEdit*> entries_;  // in field order
};

class PayeeDialog final : public PartyDialog {
    Q_OBJECT
public:
    PayeeDialog(QWidget* parent, const QString& title, std::optional<std::int64_t> id);
};

class DrawerDialog final : public PartyDialog {
    Q_OBJECT
public:
    DrawerDialog(QWidget* parent, const QString& title, std::optional<std::int64_t> id);
};

}  // namespace bank_draft
