#include "bank_draft_app.h"

#include "app_paths.h"
#include "main_window.h"
#include "offsets.h"
#include "records/widgets/draft_list.h"
#include "settings.h"
#include "shortcuts.h"
#include "translations.h"
#include "ui_text.h"
#include "widgets/qt_text.h"
#include "widgets/table_style.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace bank_draft {
namespace {

constexpr int kSearchChars = 25;
constexpr int kOffsetChars = 5;
constexpr int kLangChars = 4;

// The toolbar row. A QToolBar rather than a plain row of widgets: when the
// window is too narrow for every control (French captions, debug controls),
// the last ones move to its overflow button instead of being squeezed into
// unreadable stubs.
class Row {
public:
    explicit Row(QToolBar* bar) : bar_(bar) {}

    void spacing(int px)
    {
        if (px <= 0)
            return;
        auto* gap = new QWidget(bar_);
        gap->setFixedWidth(px);
        bar_->addWidget(gap);
    }
    void add(QWidget* widget, int before, int after)
    {
        spacing(before);
        bar_->addWidget(widget);
        spacing(after);
    }
    void separator()
    {
        auto* line = new QFrame(bar_);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        add(line, 5, 5);
    }
    void stretch()
    {
        auto* fill = new QWidget(bar_);
        fill->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        bar_->addWidget(fill);
    }

private:
    QToolBar* bar_;
};

// Width of an entry that holds `chars` digits.
void set_char_width(QLineEdit* edit, int chars)
{
    const int text = edit->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0')));
    edit->setFixedWidth(text + 12);
}

}  // namespace

void BankDraftApp::build_ui()
{
    apply_application_style(*qApp);

    auto* central = new QWidget(root);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    build_menubar();
    _build_toolbar(layout);

    // The notebook: 5 pixels left, right and above, none below.
    auto* holder = new QWidget(central);
    auto* holder_layout = new QVBoxLayout(holder);
    holder_layout->setContentsMargins(5, 5, 5, 0);
    notebook = new QTabWidget(holder);
    holder_layout->addWidget(notebook);
    layout->addWidget(holder, 1);

    auto* drafts = new QWidget;
    auto* monthly = new QWidget;
    auto* by_payee = new QWidget;
    auto* by_status = new QWidget;
    auto* charts = new QWidget;
    for (QWidget* page : {drafts, monthly, by_payee, by_status, charts})
        notebook->addTab(page, QString());
    for (int i = 0; i < notebook->count(); ++i)
        notebook->setTabText(i, mnemonic_free(qs(t(kTabKeys[static_cast<std::size_t>(i)]))));
    _build_drafts_tab(drafts);
    _build_totals_tabs(monthly, by_payee, by_status);
    _build_charts_tab(charts);
    QObject::connect(notebook, &QTabWidget::currentChanged, _ctx.get(),
                     [this](int index) { _run([this, index] { _on_tab_changed(index); }); });

    _build_preview_pane(central);
    root->setCentralWidget(central);

    status_label = new QLabel(qs(t("status_ready")));
    status_label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    status_label->setMargin(3);
    root->statusBar()->addWidget(status_label, 1);

    new ShortcutFilter(
        root,
        [this](ShortcutCommand command) -> std::function<void()> {
            std::function<void()> run;
            switch (command) {
                case ShortcutCommand::New:
                    run = [this] { new_draft(); };
                    break;
                case ShortcutCommand::Edit:
                    run = [this] { edit_draft(); };
                    break;
                case ShortcutCommand::Print:
                    if (!print_available)
                        return {};
                    run = [this] { print_draft(); };
                    break;
                case ShortcutCommand::Delete:
                    run = [this] { delete_draft(); };
                    break;
            }
            // The key's own handling may reload the list and drop the selection
            // (Delete in the search field removes a character): the command
            // acts on the draft that was selected when the key was pressed,
            // as long as the list still shows it.
            const std::optional<std::int64_t> selected = get_selected_id();
            return [this, selected, run] {
                if (selected && !get_selected_id())
                    tree->select_id(*selected);
                _run(run);
            };
        },
        _ctx.get());
}

void BankDraftApp::_build_toolbar(QVBoxLayout* outer)
{
    auto* bar = new QToolBar(root);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setStyleSheet(QStringLiteral("QToolBar { border: none; spacing: 0px; padding: 5px; }"));
    Row l(bar);
    QObject* ctx = _ctx.get();

    auto button = [&](QPushButton*& b, void (BankDraftApp::*command)()) {
        b = new QPushButton(bar);
        b->setAutoDefault(false);
        l.add(b, 2, 2);
        QObject::connect(b, &QPushButton::clicked, ctx,
                         [this, command] { _run([this, command] { (this->*command)(); }); });
    };
    button(btn_new, &BankDraftApp::new_draft);
    button(btn_edit, &BankDraftApp::edit_draft);
    button(btn_delete, &BankDraftApp::delete_draft);
    l.separator();
    button(btn_print, &BankDraftApp::print_draft);
    btn_print->setEnabled(print_available);
    button(btn_preview, &BankDraftApp::toggle_preview);
    l.separator();
    button(btn_refresh, &BankDraftApp::_refresh_all);
    button(btn_load_layout, &BankDraftApp::choose_layout);

    if (DEBUG_MODE) {
        l.separator();
        l.add(new QLabel(QStringLiteral("Offset (mm):"), bar), 2, 1);
        l.add(new QLabel(QStringLiteral("X"), bar), 0, 0);
        offset_x_var = new QLineEdit(qs(offset_text(PRINT_OFFSET_X_MM)), bar);
        set_char_width(offset_x_var, kOffsetChars);
        l.add(offset_x_var, 2, 2);
        l.add(new QLabel(QStringLiteral("Y"), bar), 0, 0);
        offset_y_var = new QLineEdit(qs(offset_text(PRINT_OFFSET_Y_MM)), bar);
        set_char_width(offset_y_var, kOffsetChars);
        l.add(offset_y_var, 2, 2);
        auto* apply = new QPushButton(QStringLiteral("Apply"), bar);
        apply->setAutoDefault(false);
        l.add(apply, 4, 4);
        auto run_apply = [this] { _run([this] { apply_offset(); }); };
        QObject::connect(apply, &QPushButton::clicked, ctx, run_apply);
        QObject::connect(offset_x_var, &QLineEdit::returnPressed, ctx, run_apply);
        QObject::connect(offset_y_var, &QLineEdit::returnPressed, ctx, run_apply);
    }

    search_label = new QLabel(bar);
    l.add(search_label, 10, 2);
    search_var = new QLineEdit(bar);
    set_char_width(search_var, kSearchChars);
    l.add(search_var, 2, 2);
    QObject::connect(search_var, &QLineEdit::textChanged, ctx, [this] { _run([this] { load_drafts(); }); });

    l.stretch();
    l.spacing(5);
    l.add(new QLabel(QStringLiteral("Lang:"), bar), 0, 0);
    lang_var = new QComboBox(bar);
    lang_var->addItems({QStringLiteral("en"), QStringLiteral("fr")});
    lang_var->setCurrentText(qs(LANG));
    lang_var->setMinimumContentsLength(kLangChars);
    lang_var->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    l.add(lang_var, 2, 2);
    l.spacing(5);
    // activated, not currentIndexChanged: choosing the language in use
    // switches again (settings written, tables reloaded).
    QObject::connect(lang_var, &QComboBox::activated, ctx,
                     [this](int) { _run([this] { change_language(lang_var->currentText()); }); });

    outer->addWidget(bar);
    _relabel_toolbar();
}

void BankDraftApp::_relabel_toolbar()
{
    const std::pair<QPushButton*, const char*> buttons[] = {
        {btn_new, "btn_new"},
        {btn_edit, "btn_edit"},
        {btn_delete, "btn_delete"},
        {btn_print, "btn_print"},
        {btn_preview, "btn_preview"},
        {btn_refresh, "btn_refresh"},
        {btn_load_layout, "btn_load_layout"},
    };
    for (const auto& [b, key] : buttons)
        b->setText(mnemonic_free(qs(t(key))));
    search_label->setText(qs(t("search_label")));
}

}  // namespace bank_draft
