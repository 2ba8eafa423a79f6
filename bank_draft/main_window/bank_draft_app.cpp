#include "bank_draft_app.h"

#include "main_window.h"
#include "store/schema.h"
#include "settings.h"
#include "translations.h"
#include "widgets/qt_text.h"

#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace bank_draft {

// TODO(main window): the whole construction sequence.
BankDraftApp::BankDraftApp(MainWindow* r) : root(r)
{
    load_config();
    init_db();
    build_ui();
    load_drafts();
    load_monthly_totals();
    load_payee_monthly_totals();
    load_status_totals();
    _show_layout_status();
    root->resize(1200, 700);
    root->show();
}

BankDraftApp::~BankDraftApp() = default;

void BankDraftApp::build_ui()
{
    auto* central = new QWidget(root);
    auto* layout = new QVBoxLayout(central);
    notebook = new QTabWidget(central);
    layout->addWidget(notebook);
    auto* drafts = new QWidget;
    auto* monthly = new QWidget;
    auto* by_payee = new QWidget;
    auto* by_status = new QWidget;
    auto* charts = new QWidget;
    notebook->addTab(drafts, qs(t("tab_drafts")));
    notebook->addTab(monthly, qs(t("tab_monthly")));
    notebook->addTab(by_payee, qs(t("tab_payee_monthly")));
    notebook->addTab(by_status, qs(t("tab_status_monthly")));
    notebook->addTab(charts, qs(t("tab_charts")));
    _build_drafts_tab(drafts);
    _build_totals_tabs(monthly, by_payee, by_status);
    _build_charts_tab(charts);
    _build_preview_pane(central);
    root->setCentralWidget(central);
    status_label = new QLabel(qs(t("status_ready")));
    root->statusBar()->addWidget(status_label, 1);
}

void BankDraftApp::build_menubar() {}
void BankDraftApp::change_language(const QString&) {}
void BankDraftApp::rebuild_ui() {}
void BankDraftApp::_open_help() {}
void BankDraftApp::apply_offset() {}
void BankDraftApp::_on_tab_changed(int) {}
void BankDraftApp::_refresh_all() {}
void BankDraftApp::_on_close() {}
void BankDraftApp::_exit() {}

void BankDraftApp::set_status(const QString& text)
{
    if (status_label)
        status_label->setText(text);
}

}  // namespace bank_draft
