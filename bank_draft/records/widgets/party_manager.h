#pragma once

#include "records/party_kind.h"

#include <QWidget>

#include <cstdint>
#include <optional>

class QLabel;
class QTableWidget;

namespace bank_draft {

class PartyDialog;

// The modal register of payees or drawers: the list, New, Edit, Delete and a
// status line. It has no close button; closing it through the window's close
// control tells closed() (names shown elsewhere may have changed), then
// destroys it.
class PartyManager : public QWidget {
    Q_OBJECT
public:
    PartyManager(QWidget* parent, const PartyKind& kind);

    // Empties the table and refills it from the database, newest first.
    void load();
    std::optional<std::int64_t> get_selected_id() const;
    void new_row();
    void edit_row();
    void delete_row();

    const PartyKind& kind() const { return kind_; }
    QTableWidget* table() const { return table_; }
    QLabel* status_line() const { return status_; }

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual PartyDialog* _make_dialog(const QString& title, std::optional<std::int64_t> id) = 0;

private:
    void _open_dialog(const QString& title, std::optional<std::int64_t> id);

    const PartyKind& kind_;
    QTableWidget* table_ = nullptr;
    QLabel* status_ = nullptr;
};

class PayeeManager final : public PartyManager {
    Q_OBJECT
public:
    explicit PayeeManager(QWidget* parent);

protected:
    PartyDialog* _make_dialog(const QString& title, std::optional<std::int64_t> id) override;
};

class DrawerManager final : public PartyManager {
    Q_OBJECT
public:
    explicit DrawerManager(QWidget* parent);

protected:
    PartyDialog* _make_dialog(const QString& title, std::optional<std::int64_t> id) override;
};

}  // namespace bank_draft
