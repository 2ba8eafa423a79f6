// What the window reads again when other clerks change a register they
// share on a server.
#include "bank_draft_app.h"

#include "app_paths.h"
#include "main_window.h"
#include "records/party_kind.h"
#include "records/widgets/drafts_tab.h"
#include "records/widgets/due_dates_tab.h"
#include "records/widgets/party_manager.h"
#include "render/widgets/preview_pane.h"
#include "reports/widgets/charts_tab.h"
#include "reports/widgets/totals_table.h"
#include "store/widgets/register_changes.h"

#include <QStringList>
#include <QTabWidget>
#include <QTableWidget>

#include <initializer_list>

namespace bank_draft {

void BankDraftApp::_watch_register()
{
    register_changes_ = new RegisterChanges(DB_PATH, window_);
    register_changes_->setObjectName(QStringLiteral("register_changes"));
    QObject::connect(register_changes_, &RegisterChanges::changed, ctx_.get(),
                     [this](const QStringList& tables) { _run([this, &tables] { _on_register_changed(tables); }); });
}

void BankDraftApp::_on_register_changed(const QStringList& tables)
{
    const auto touches = [&tables](std::initializer_list<const char*> names) {
        for (const char* name : names)
            if (tables.contains(QLatin1String(name)))
                return true;
        return false;
    };
    // The list shows names and the printed mark; the sums and the due dates
    // read drafts with their payees and drawers' currencies.
    const bool list = touches({"drafts", "payees", "drawers", "print_history"});
    const bool sums = touches({"drafts", "payees", "drawers"});
    if (list) {
        // Not _reload_drafts: that one selects a single draft and takes the
        // focus, as after the user's own save. A reload the user's own save
        // started is overtaken; the draft it was to select still is, once
        // the rows are in (_on_drafts_filled).
        drafts_->reload();
        preview_after_fill_ = true;
        if (tabs_->currentWidget() == due_dates_) {
            const std::optional<std::int64_t> kept = due_dates_->selected_id();
            due_dates_->load();
            if (kept)
                due_dates_->select_id(*kept);
        }
    } else if (touches({"drawer_layouts"})) {
        preview_->refresh();
    }
    if (sums)
        _reload_shown_report();
    _reload_party_registers(touches({"payees"}), touches({"drawers"}));
}

void BankDraftApp::_reload_shown_report()
{
    QWidget* page = tabs_->currentWidget();
    if (page == charts_)
        charts_->draw();
    else if (auto* totals = page ? page->findChild<TotalsTable*>() : nullptr)
        totals->load();
}

void BankDraftApp::_reload_party_registers(bool payees, bool drawers)
{
    for (PartyManager* manager : window_->findChildren<PartyManager*>()) {
        if (!(&manager->kind() == &PAYEES ? payees : drawers))
            continue;
        const std::optional<std::int64_t> kept = manager->get_selected_id();
        manager->load();
        if (!kept)
            continue;
        QTableWidget* table = manager->table();
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->item(row, 0)->data(Qt::UserRole).toLongLong() == *kept) {
                table->selectRow(row);
                break;
            }
    }
}

}  // namespace bank_draft
