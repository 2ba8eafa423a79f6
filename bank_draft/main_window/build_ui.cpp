/*
 * Builds the main window's widgets once, at start, and ties their signals to the controller.
 * build_ui makes the composer first, because the print command, the layout editor and the preview
 * are constructed on it, then the menus, toolbar, search row, notebook, preview and status bar.
 * What a user sets off mostly runs through _run, so a failing command is handled by run_command
 * over the window. Connections to the controller use ctx_ as their context and end when it is
 * destroyed. Buttons and keys meet in _do, while _relabel_toolbar sets the captions that follow
 * the language.
 */
#include "bank_draft_app.h"

#include "app_paths.h"
#include "main_window.h"
#include "offsets.h"
#include "printing/widgets/calibration_command.h"
#include "printing/widgets/offset_entry.h"
#include "printing/widgets/print_command.h"
#include "records/widgets/drafts_tab.h"
#include "records/widgets/due_dates_tab.h"
#include "render/widgets/composer.h"
#include "render/widgets/edit_layout_command.h"
#include "render/widgets/preview_pane.h"
#include "reports/widgets/charts_tab.h"
#include "reports/widgets/totals_table.h"
#include "settings.h"
#include "shortcuts.h"
#include "translations.h"
#include "ui_text.h"
#include "widgets/qt_text.h"
#include "widgets/table_style.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace bank_draft {
namespace {

// Counted in characters rather than pixels, so that the widths made from them follow the font.
constexpr int kSearchChars = 25;
constexpr int kLangChars = 4;

// The toolbar row. A QToolBar rather than a plain row of widgets: when the
// window is too narrow for every control (French captions, debug controls),
// the last ones move to its overflow button instead of being squeezed into
// unreadable stubs.
class ToolbarRow {
public:
    explicit ToolbarRow(QToolBar* bar) : bar_(bar) {}

    void spacing(int px)
    {
        // A width of zero or less adds no widget at all, so add(widget, 0, 0) puts the bare widget
        // on the bar.
        if (px <= 0)
            return;
        auto* gap = new QWidget(bar_);
        gap->setFixedWidth(px);
        bar_->addWidget(gap);
    }
    // The bar's style sheet sets its own spacing to 0, so these gaps are all that parts the
    // controls. Two buttons added with 2 and 2 stand 4 pixels apart; a button and a separator line
    // stand 2 + 5 = 7 apart.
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

private:
    QToolBar* bar_;
};

}  // namespace

void BankDraftApp::build_ui()
{
    apply_application_style(*qApp);
    QObject* ctx = ctx_.get();
    // The composer gets a function, not a value: each call reads LAYOUT_PATH and LAYOUT_DIR as
    // they are then, so a layout chosen later is found without telling the composer.
    composer_ = new Composer([] { return LayoutInUse{LAYOUT_PATH, LAYOUT_DIR}; }, window_);
    composer_->setObjectName(QStringLiteral("composer"));
    print_ = new PrintCommand(*composer_, window_);
    edit_layout_ = new EditLayoutCommand(*composer_, window_);
    QObject::connect(edit_layout_, &EditLayoutCommand::saved, ctx,
                     [this](const QString& path) { _set_status(qs(t("editor_saved", {{"path", ss(path)}}))); });
    // _use_layout throws when the file is unusable. The call therefore goes through _run, unlike
    // the neighbouring handlers, which only write to the status bar.
    QObject::connect(edit_layout_, &EditLayoutCommand::program_layout_saved_as, ctx,
                     [this](const QString& path) { _run([&] { _use_layout(ss(path)); }); });
    QObject::connect(edit_layout_, &EditLayoutCommand::drawer_layout_saved_as, ctx,
                     [this](const QString& drawer, const QString& path) {
                         _set_status(qs(t("layout_drawer_saved_as", {{"drawer", ss(drawer)}, {"path", ss(path)}})));
                     });
    // Whatever was saved shows at once.
    QObject::connect(edit_layout_, &EditLayoutCommand::finished, ctx, [this] { preview_->refresh(); });
    calibration_ = new CalibrationCommand(window_);
    QObject::connect(calibration_, &CalibrationCommand::saved, ctx, [this](const QString& printer) {
        _set_status(qs(t("calib_saved", {{"printer", ss(printer)}})));
    });
    QObject::connect(calibration_, &CalibrationCommand::removed, ctx, [this](const QString& printer) {
        _set_status(qs(t("calib_removed", {{"printer", ss(printer)}})));
    });
    QObject::connect(composer_, &Composer::layout_warning, ctx, [this](const QString& text) { _set_status(text); });
    QObject::connect(composer_, &Composer::preview_layout, ctx,
                     [this](const QString& path) { _set_status(qs(t("preview_layout_used", {{"path", ss(path)}}))); });

    auto* central = new QWidget(window_);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    build_menubar();
    _build_toolbar(layout);

    // The notebook: 5 pixels left, right and above, none below.
    auto* holder = new QWidget(central);
    auto* holder_layout = new QVBoxLayout(holder);
    holder_layout->setContentsMargins(5, 5, 5, 0);
    tabs_ = new QTabWidget(holder);
    tabs_->setObjectName(QStringLiteral("notebook"));
    holder_layout->addWidget(tabs_);
    // The notebook above the preview pane, with a divider the user can drag.
    split_ = new QSplitter(Qt::Vertical, central);
    split_->setObjectName(QStringLiteral("main_split"));
    // Neither part can be dragged down to nothing, so the divider cannot make the notebook or the
    // preview vanish.
    split_->setChildrenCollapsible(false);
    split_->addWidget(holder);
    // The search row is already in this layout with no stretch, so it stays on top at its own
    // height and the splitter takes all the rest.
    layout->addWidget(split_, 1);

    // The pages are made without a parent; addTab below moves each one into the notebook, which
    // then owns it.
    drafts_ = new DraftsTab;
    monthly_ = new TotalsTable(TotalsKind::monthly);
    payee_monthly_ = new TotalsTable(TotalsKind::payee_monthly);
    status_monthly_ = new TotalsTable(TotalsKind::status_monthly);
    charts_ = new ChartsTab;
    due_dates_ = new DueDatesTab;
    _build_context_menu();
    // The drafts tab keeps its list when it is chosen again.
    tab_pages_ = {
        {drafts_, "tab_drafts", nullptr},
        {monthly_->make_page(), "tab_monthly", [this] { load_monthly_totals(); }},
        {payee_monthly_->make_page(), "tab_payee_monthly", [this] { load_payee_monthly_totals(); }},
        {status_monthly_->make_page(), "tab_status_monthly", [this] { load_status_totals(); }},
        {charts_, "tab_charts", [this] { charts_->draw(); }},
        {due_dates_, "tab_due_dates", [this] { load_due_dates(); }},
    };
    for (const TabPage& tab : tab_pages_)
        tabs_->addTab(tab.page, mnemonic_free(qs(t(tab.key))));
    // Drafts whose amount is not a number are left out of the sums: say how many.
    auto note_left_out = [this](qint64 n) {
        // A count of zero leaves the status bar alone, so a table with nothing left out does not
        // wipe the message already there.
        if (n > 0)
            _set_status(qs(t("status_amounts_left_out", {{"n", std::int64_t{n}}})));
    };
    for (TotalsTable* table : {monthly_, payee_monthly_, status_monthly_})
        QObject::connect(table, &TotalsTable::left_out, ctx, note_left_out);
    QObject::connect(charts_, &ChartsTab::left_out, ctx, note_left_out);
    // Connected only after the tabs are added: the first addTab makes its page current and sends
    // currentChanged, and _on_tab_changed would then use preview_ while it is still null. The page
    // is looked up at once, so the command works on the tab the signal meant.
    QObject::connect(tabs_, &QTabWidget::currentChanged, ctx,
                     [this](int index) { _run([this, page = tabs_->widget(index)] { _on_tab_changed(page); }); });

    // Below the notebook, directly above the status bar, never stretched.
    preview_ = new PreviewPane(*composer_, central);
    split_->addWidget(preview_);
    // Index 0 is the notebook and 1 the preview: when the window grows, the notebook takes the
    // added height and the preview keeps its own.
    split_->setStretchFactor(0, 1);
    split_->setStretchFactor(1, 0);
    // A drag of the divider sends splitterMoved, but a resize of the window does not, so
    // PREVIEW_HEIGHT records a height the user chose.
    QObject::connect(split_, &QSplitter::splitterMoved, ctx, [this] { PREVIEW_HEIGHT = preview_->height(); });
    QObject::connect(drafts_, &DraftsTab::activated, ctx, [this] { _run([this] { edit_draft(); }); });
    QObject::connect(drafts_, &DraftsTab::filled, ctx, [this](qint64 shown, qint64 in_register) {
        _run([this, shown, in_register] { _on_drafts_filled(shown, in_register); });
    });
    // Said only when the count is slow to follow the first screen: a count
    // that comes at once would make the bar flicker at every keystroke.
    QObject::connect(drafts_, &DraftsTab::counting, ctx, [this] {
        // loading() is asked again when the timer fires. Rows that are all in after 100 ms leave
        // the bar untouched; a load still running at 250 ms gets the message. With ctx_ as
        // context, a timer still pending is dropped together with the controller.
        QTimer::singleShot(250, ctx_.get(), [this] {
            if (drafts_->loading())
                _set_status(qs(t("status_counting")));
        });
    });
    QObject::connect(due_dates_, &DueDatesTab::selected, ctx,
                     [this](qint64 id) { _run([this, id] { preview_->select_draft(id); }); });
    QObject::connect(drafts_, &DraftsTab::selected, ctx,
                     [this](qint64 id) { _run([this, id] { preview_->select_draft(id); }); });
    // This signal carries the draft's id, so the draft is opened directly, without asking which
    // one is selected.
    QObject::connect(due_dates_, &DueDatesTab::activated, ctx,
                     [this](qint64 id) { _run([this, id] { _edit_draft(id); }); });
    // A payment changes more than this tab: the list and the totals are read again as well.
    QObject::connect(due_dates_, &DueDatesTab::marked_paid, ctx, [this] { _run([this] { _refresh_all(); }); });
    window_->setCentralWidget(central);

    // _set_status does nothing while status_ is null, so a message sent earlier in build_ui is
    // dropped rather than crashing.
    status_ = new QLabel(qs(t("status_ready")));
    status_->setObjectName(QStringLiteral("status"));
    status_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    status_->setMargin(3);
    window_->statusBar()->addWidget(status_, 1);

    _install_shortcuts();
}

void BankDraftApp::_install_shortcuts()
{
    // The filter is given a way to make actions, not the actions themselves: the outer function
    // turns a command into a callable, and only calling that one runs the command, by the same
    // _run and _do path as a button.
    new ShortcutFilter(
        window_,
        [this](Command command) -> std::function<void()> {
            return [this, command] { _run([this, command] { _do(command); }); };
        },
        ctx_.get());
}

void BankDraftApp::_build_toolbar(QVBoxLayout* outer)
{
    auto* bar = new QToolBar(window_);
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setStyleSheet(QStringLiteral("QToolBar { border: none; spacing: 0px; padding: 5px; }"));
    ToolbarRow l(bar);
    QObject* ctx = ctx_.get();

    for (const CommandSlot& slot : kToolbar) {
        // An empty slot in kToolbar stands for a separator line.
        if (!slot) {
            l.separator();
            continue;
        }
        const Command command = *slot;
        auto* b = new QPushButton(bar);
        // The button has no caption yet; _relabel_toolbar sets it, and the tooltip, from the
        // command's button_key and tip_key. A command placed in kToolbar therefore needs both in
        // the actions table.
        b->setObjectName(QString::fromLatin1(command_action(command).button_key));
        b->setAutoDefault(false);
        l.add(b, 2, 2);
        QObject::connect(b, &QPushButton::clicked, ctx, [this, command] { _run([this, command] { _do(command); }); });
        buttons_.emplace_back(b, command);
    }

    // Without DEBUG_MODE offsets_ stays null, so code that uses it must test it first.
    if (DEBUG_MODE) {
        l.separator();
        offsets_ = new OffsetEntry(bar);
        offsets_->setObjectName(QStringLiteral("offsets"));
        l.add(offsets_, 0, 0);
        QObject::connect(offsets_, &OffsetEntry::applied, ctx,
                         [this](double x, double y) { _set_status(qs(offset_status_text(x, y))); });
    }

    // In the window's toolbar area, where its overflow button opens the
    // controls that do not fit; it cannot be hidden from there.
    window_->addToolBar(Qt::TopToolBarArea, bar);
    bar->toggleViewAction()->setVisible(false);
    _build_search_row(outer);
    // Must follow _build_search_row, since it also writes to search_label_ and search_, which are
    // null until then.
    _relabel_toolbar();
}

void BankDraftApp::_build_search_row(QVBoxLayout* outer)
{
    // A row of its own above the notebook: the search and the language stay
    // in sight at any width, whatever the toolbar holds.
    auto* row = new QWidget(window_);
    row->setObjectName(QStringLiteral("search_row"));
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(5, 2, 5, 0);
    l->setSpacing(2);
    QObject* ctx = ctx_.get();

    search_label_ = new QLabel(row);
    search_label_->setObjectName(QStringLiteral("search_label"));
    l->addWidget(search_label_);
    search_ = new QLineEdit(row);
    search_->setObjectName(QStringLiteral("search"));
    // Room for 25 digits plus 12 pixels, and at most twice that: with digits 8 pixels wide, 25 * 8
    // + 12 = 212 at least and 424 at most.
    search_->setMinimumWidth(search_->fontMetrics().horizontalAdvance(QString(kSearchChars, QLatin1Char('0'))) + 12);
    search_->setMaximumWidth(search_->minimumWidth() * 2);
    search_->setClearButtonEnabled(true);
    search_label_->setBuddy(search_);
    l->addWidget(search_, 1);
    // textChanged also comes from changes made in code, so clearing the field reloads the whole
    // list. Clearing an empty field changes nothing and reloads nothing.
    QObject::connect(search_, &QLineEdit::textChanged, ctx, [this] { _run([this] { load_drafts(); }); });
    // WidgetShortcut limits Escape to the time the field has the focus; elsewhere in the window
    // the key does not clear the search.
    auto* clear = new QShortcut(QKeySequence(Qt::Key_Escape), search_, nullptr, nullptr, Qt::WidgetShortcut);
    QObject::connect(clear, &QShortcut::activated, search_, &QLineEdit::clear);
    auto* find = new QShortcut(QKeySequence::Find, window_);
    // tabs_ does not exist yet when this is connected. The handler reads the member when the key
    // is pressed, and by then build_ui has set it.
    QObject::connect(find, &QShortcut::activated, ctx, [this] {
        // The search filters the drafts list: show it with the field.
        tabs_->setCurrentWidget(drafts_);
        search_->setFocus(Qt::ShortcutFocusReason);
        search_->selectAll();
    });

    l->addStretch(1);
    l->addSpacing(5);
    auto* lang_label = new QLabel(QStringLiteral("Lang:"), row);
    l->addWidget(lang_label);
    language_ = new QComboBox(row);
    language_->setObjectName(QStringLiteral("language"));
    // The entries are the language codes themselves: the chosen text goes unchanged to
    // change_language, and LANG is matched against it below.
    language_->addItems({QStringLiteral("en"), QStringLiteral("fr")});
    // Setting the text in code does not send activated, so neither this call nor the one in
    // change_language starts another switch.
    language_->setCurrentText(qs(LANG));
    language_->setMinimumContentsLength(kLangChars);
    language_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lang_label->setBuddy(language_);
    l->addWidget(language_);
    // activated, not currentIndexChanged: choosing the language in use
    // switches again (settings written, tables reloaded).
    QObject::connect(language_, &QComboBox::activated, ctx,
                     [this](int) { _run([this] { change_language(language_->currentText()); }); });

    outer->addWidget(row);
}

// Called once while building and again by rebuild_ui after a language change. It only replaces
// texts, so the buttons, their connections and what was typed in the search stay.
void BankDraftApp::_relabel_toolbar()
{
    // A button's tooltip says what it does, with its key where it has one.
    for (const auto& [b, command] : buttons_) {
        const CommandAction& action = command_action(command);
        b->setText(mnemonic_free(qs(t(action.button_key))));
        const QString key = shortcut_text(action);
        // The brackets are added only when there is a key text; otherwise the tooltip of a command
        // without a key would end in an empty pair.
        b->setToolTip(qs(t(action.tip_key)) + (key.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(key)));
    }
    search_label_->setText(qs(t("search_label")));
    search_->setPlaceholderText(qs(t("search_placeholder")));
    search_->setToolTip(qs(t("search_tip")));
}

}  // namespace bank_draft
