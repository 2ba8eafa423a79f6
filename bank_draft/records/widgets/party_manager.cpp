/*
 * Shows the rows of one party kind in a table and turns buttons, keys and double-clicks into the
 * same new, edit and delete commands. The table is filled at construction and again after a dialog
 * saves or a delete was tried. Each row's id travels as item data in column 0, written by load()
 * and read back by get_selected_id(), which edit and delete consult first. The kind supplies
 * texts, columns and sizes, while the subclasses supply the dialog to open.
 */
#include "party_manager.h"

#include "app_paths.h"
#include "errors.h"
#include "party_dialog.h"
#include "records/party_store.h"
#include "translations.h"
#include "widgets/command_guard.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"
#include "widgets/window_placement.h"
#include "widgets/table_style.h"
#include "window_helpers.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QKeyEvent>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace bank_draft {

PartyManager::PartyManager(QWidget* parent, const PartyKind& kind) : QWidget(parent, Qt::Dialog), kind_(kind)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(qs(t(kind.title_key)));
    setWindowModality(Qt::ApplicationModal);
    setMinimumSize(kind.register_min_width, kind.register_min_height);
    place_centred(this, kind.register_width, kind.register_height);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(7, 5, 7, 5);
    toolbar->setSpacing(4);
    const std::pair<const char*, void (PartyManager::*)()> commands[] = {
        {"btn_new", &PartyManager::new_row}, {"btn_edit", &PartyManager::edit_row}, {"btn_delete", &PartyManager::delete_row}};
    for (const auto& [key, method] : commands) {
        auto* b = new QPushButton(qs(t(key)), this);
        // The translation key doubles as the object name.
        b->setObjectName(key);
        b->setAutoDefault(false);
        // The member pointer is copied into the lambda, because the loop's bindings are gone by
        // the time a click arrives.
        connect(b, &QPushButton::clicked, this, [this, m = method] { run_command(this, [&] { (this->*m)(); }); });
        toolbar->addWidget(b);
    }
    toolbar->addStretch(1);
    outer->addLayout(toolbar);

    // One column more than there are fields: the id takes column 0, so field i sits in column i +
    // 1 here and in load().
    table_ = new QTableWidget(0, static_cast<int>(kind.fields.size()) + 1, this);
    QStringList headings{qs(t(kind.hdr_id_key))};
    for (const auto& f : kind.fields)
        headings << qs(t(f.label_key));
    table_->setHorizontalHeaderLabels(headings);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table_->setHorizontalScrollBarPolicy(kind.horizontal_scroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    table_->setWordWrap(false);
    style_table(table_);
    QHeaderView* header = table_->horizontalHeader();
    header->setMinimumSectionSize(40);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The last column fills the space left over, so the width set for it below gives way to the
    // stretch.
    header->setStretchLastSection(true);
    table_->setColumnWidth(0, 40);
    for (std::size_t i = 0; i < kind.fields.size(); ++i)
        table_->setColumnWidth(static_cast<int>(i) + 1, kind.fields[i].table_width);
    // An item view gets its mouse events on the viewport, so a filter on the table itself would
    // miss the double-clicks.
    table_->viewport()->installEventFilter(this);
    auto* table_box = new QVBoxLayout;
    table_box->setContentsMargins(5, 5, 5, 5);
    table_box->addWidget(table_);
    outer->addLayout(table_box, 1);

    status_ = new QLabel(this);
    status_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status_->setMargin(3);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    outer->addWidget(status_);

    // Comes last because it writes to both the table and the status line.
    load();
}

void PartyManager::keyPressEvent(QKeyEvent* event)
{
    // The main window's keys, left over by the table and the buttons.
    void (PartyManager::*command)() = nullptr;
    // Enter on the numeric keypad carries KeypadModifier; without the mask it would not compare
    // equal to NoModifier and would edit nothing.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier && event->key() == Qt::Key_N)
        command = &PartyManager::new_row;
    else if (mods == Qt::NoModifier && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
        command = &PartyManager::edit_row;
    else if (mods == Qt::NoModifier && event->key() == Qt::Key_Delete)
        command = &PartyManager::delete_row;
    else if (mods == Qt::NoModifier && event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (!command) {
        QWidget::keyPressEvent(event);
        return;
    }
    run_command(this, [&] { (this->*command)(); });
}

void PartyManager::load()
{
    // Read before the table is touched, so a read that throws leaves the old rows in place.
    auto rows = list_parties(DB_PATH, kind_);
    table_->clearSelection();
    // Dropping to zero rows deletes the old items. The table owns the items set below, so nothing
    // here frees them.
    table_->setRowCount(0);
    table_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const PartyRow& row = rows[static_cast<std::size_t>(r)];
        auto* id_item = new QTableWidgetItem(QString::number(row.id));
        // Kept as a number beside the displayed text, so get_selected_id() has no text to parse.
        id_item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(row.id));
        table_->setItem(r, 0, id_item);
        for (std::size_t c = 0; c < row.values.size(); ++c)
            table_->setItem(r, static_cast<int>(c) + 1, new QTableWidgetItem(qs(row.values[c])));
    }
    status_->setText(qs(t(kind_.status_total_key, {{"n", static_cast<std::int64_t>(rows.size())}})));
}

// The table allows a single selection, so the first selected row is the only one. None is returned
// when no row is selected or the row has no id item.
std::optional<std::int64_t> PartyManager::get_selected_id() const
{
    const auto selected = table_->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return std::nullopt;
    QTableWidgetItem* item = table_->item(selected.first().row(), 0);
    if (!item)
        return std::nullopt;
    return item->data(Qt::UserRole).toLongLong();
}

// show() returns at once, so the outcome arrives later through saved(), which reloads the list; a
// cancelled dialog emits nothing and the list stays as it is. The dialog deletes itself on
// closing, so no pointer to it is kept.
void PartyManager::_open_dialog(const QString& title, std::optional<std::int64_t> id)
{
    PartyDialog* dialog = _make_dialog(title, id);
    connect(dialog, &PartyDialog::saved, this, [this] { run_command(this, [this] { load(); }); });
    dialog->show();
}

void PartyManager::new_row() { _open_dialog(qs(t(kind_.new_title_key)), std::nullopt); }

void PartyManager::edit_row()
{
    auto id = get_selected_id();
    if (!id) {
        dialogs().warning(this, qs(t("warn_no_selection")), qs(t(kind_.warn_select_key)));
        return;
    }
    _open_dialog(qs(t(kind_.edit_title_key)), id);
}

void PartyManager::delete_row()
{
    auto id = get_selected_id();
    if (!id) {
        dialogs().warning(this, qs(t("warn_no_selection")), qs(t(kind_.warn_select_key)));
        return;
    }
    if (!dialogs().ask_yes_no(this, qs(t("confirm_title")), qs(t(kind_.confirm_delete_key))))
        return;
    try {
        delete_party(DB_PATH, kind_, *id);
    } catch (const IntegrityError&) {
        // Drafts refer to the row: say how many, and what to do about them.
        dialogs().error(this, qs(t("err_title")),
                        qs(t(kind_.delete_refused_key, {{"n", drafts_referring_to(DB_PATH, kind_, *id)}})));
    }
    // Also reached after a refused delete, so the list then shows what the database holds. Any
    // exception other than IntegrityError leaves the method before this point.
    load();
}

// The signal goes out before the event is accepted, while the window still exists;
// WA_DeleteOnClose destroys it afterwards.
void PartyManager::closeEvent(QCloseEvent* event)
{
    emit closed();
    event->accept();
}

// The edit is queued with a zero timer, so the dialog opens after the table has finished with the
// double-click.
bool PartyManager::eventFilter(QObject* watched, QEvent* event)
{
    // A double-click anywhere in the table edits the row then selected; the
    // press before it has already made the selection.
    if (watched == table_->viewport() && event->type() == QEvent::MouseButtonDblClick)
        QTimer::singleShot(0, this, [this] { run_command(this, [this] { edit_row(); }); });
    // The event is passed on rather than swallowed, so the table still handles it.
    return QWidget::eventFilter(watched, event);
}

PayeeManager::PayeeManager(QWidget* parent) : PartyManager(parent, PAYEES) {}

PartyDialog* PayeeManager::_make_dialog(const QString& title, std::optional<std::int64_t> id)
{
    return new PayeeDialog(this, title, id);
}

DrawerManager::DrawerManager(QWidget* parent) : PartyManager(parent, DRAWERS) {}

// Drawers need their own dialog type for the layout row, which the field list does not cover.
PartyDialog* DrawerManager::_make_dialog(const QString& title, std::optional<std::int64_t> id)
{
    return new DrawerDialog(this, title, id);
}

}  // namespace bank_draft
