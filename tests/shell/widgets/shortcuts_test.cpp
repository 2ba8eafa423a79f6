/*
 * Checks the shortcuts and the command table, first as plain data and then with keys sent to a
 * running window that lists three drafts. Edit and Delete with nothing selected answer with a
 * warning, so an entry in fake->shown is the sign that a shortcut fired, and an empty list that it
 * did not. Where a question could come up, yes is laid ready in fake->yes_no_answers, so a delete
 * that should not happen would show as a missing draft. Keys go through press(), which also
 * handles the events they leave behind.
 */
#include "support/modal_closer.h"
#include "main_window_fixture.h"

#include "main_window/shortcuts.h"
#include "records/widgets/draft_list.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <span>

namespace bank_draft {
namespace {

using testing::MainWindowTest;
using testing::WindowParts;

// The modifiers must match exactly, so Ctrl+Shift+N is not New and Shift+Delete is not Delete. The
// one exception is the keypad flag, which Qt adds for keys on the number pad.
TEST(ShortcutKeys, MapOnlyTheFiveBindings)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        std::optional<Command> expected;
    };
    const Case cases[] = {
        {Qt::Key_N, Qt::ControlModifier, Command::New},
        {Qt::Key_E, Qt::ControlModifier, Command::Edit},
        {Qt::Key_P, Qt::ControlModifier, Command::Print},
        {Qt::Key_H, Qt::ControlModifier, Command::PrintHistory},
        {Qt::Key_Delete, Qt::NoModifier, Command::Delete},
        {Qt::Key_Delete, Qt::KeypadModifier, Command::Delete},
        {Qt::Key_N, Qt::NoModifier, std::nullopt},
        {Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, std::nullopt},
        {Qt::Key_E, Qt::AltModifier, std::nullopt},
        {Qt::Key_Delete, Qt::ShiftModifier, std::nullopt},
        {Qt::Key_Delete, Qt::ControlModifier, std::nullopt},
        {Qt::Key_Backspace, Qt::NoModifier, std::nullopt},
    };
    for (const Case& c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(shortcut_command(e), c.expected) << c.key << " " << c.mods.toInt();
    }
}

// Every command has one action, reached from where its action says: a menu
// entry for a menu text, a toolbar button for a button text. A command added
// to the table without a place would have no way in.
TEST(CommandTable, EveryCommandHasOneActionAndItsPlaces)
{
    // Counts how often a command stands in a list of places, so a duplicate is caught as well as a
    // gap.
    auto placed = [](std::span<const CommandSlot> places, Command command) {
        return std::count(places.begin(), places.end(), CommandSlot(command));
    };
    // Walks the commands by number, which relies on them running from 0 without gaps and on About
    // being the last. A command added after About needs this bound moved.
    for (int c = 0; c <= static_cast<int>(Command::About); ++c) {
        SCOPED_TRACE(c);
        const auto command = static_cast<Command>(c);
        EXPECT_EQ(std::count_if(command_actions().begin(), command_actions().end(),
                                [&](const CommandAction& a) { return a.command == command; }),
                  1);
        const CommandAction& action = command_action(command);
        EXPECT_TRUE(action.menu_key || action.button_key);
        // The two menus are added up: a command with a menu text stands once in one of them, never
        // in both, and one without a text in neither.
        EXPECT_EQ(placed(kFileMenu, command) + placed(kHelpMenu, command), action.menu_key ? 1 : 0);
        EXPECT_EQ(placed(kToolbar, command), action.button_key ? 1 : 0);
        EXPECT_EQ(action.button_key != nullptr, action.tip_key != nullptr) << "a button says what it does";
    }
}

// The drafts go in before start(), so the list holds them from the beginning, and their ids are
// kept to follow each one through a test.
class ShortcutTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        apply_language("en");
        alpha = add_draft("A-1", "Alpha", 10);
        beta = add_draft("B-2", "Beta", 20);
        gamma = add_draft("G-3", "Gamma", 30);
        start();
    }
    // Handles pending events after the key, so whatever the key set off through the event loop is
    // done before the caller checks.
    void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(w, static_cast<Qt::Key>(key), mods);
        process_events();
    }
    // Looks at the rows on show, so a draft hidden by the search counts as not listed, just like a
    // deleted one.
    bool listed(std::int64_t id) const
    {
        for (int r = 0; r < ui().drafts()->row_count(); ++r)
            if (ui().drafts()->id_at(r) == id)
                return true;
        return false;
    }
    std::int64_t alpha = 0, beta = 0, gamma = 0;
};

TEST_F(ShortcutTest, DeleteInTheSearchFieldOnlyEditsTheText)
{
    struct Case {
        const char* what;
        bool selected;
    };
    for (const Case& c : {Case{"with a draft selected", true}, Case{"with nothing selected", false}}) {
        SCOPED_TRACE(c.what);
        fake->shown.clear();
        // Were the key to reach the delete command, this yes would let the draft go and the last
        // check would notice.
        fake->yes_no_answers = {true};
        // All three names contain an "a", so the filter hides none and each draft can be checked
        // afterwards.
        ui().search()->setText(QStringLiteral("a"));
        ASSERT_EQ(ui().drafts()->row_count(), 3);
        if (c.selected)
            ui().drafts()->select_id(beta);
        // Delete removes the character after the cursor; from the end of the text it would have
        // nothing to remove.
        ui().search()->setCursorPosition(0);

        press(ui().search(), Qt::Key_Delete);

        EXPECT_EQ(ui().search()->text(), QString());
        EXPECT_TRUE(fake->shown.empty()) << "neither a question nor a warning";
        EXPECT_TRUE(listed(alpha) && listed(beta) && listed(gamma));
    }
}

TEST_F(ShortcutTest, ReturnAtTheDeleteQuestionKeepsTheDraft)
{
    set_dialogs(nullptr);  // the real question box
    ui().drafts()->select_id(beta);
    bool default_no = false;
    // The real box runs its own event loop inside press(), so nothing after that call runs until
    // it closes. The timer ticks within that loop, finds the box and answers it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            poll.stop();
            default_no = box->defaultButton() == box->button(QMessageBox::No);
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    poll.start(10);
    press(ui().drafts(), Qt::Key_Delete);
    // Stays false if no box ever appeared, so this also proves the question was asked.
    EXPECT_TRUE(default_no);
    EXPECT_TRUE(listed(beta));
}

TEST_F(ShortcutTest, AfterADeleteTheNextDraftIsSelected)
{
    // The list's rows as shown; deleting the last selects the one before it.
    const std::int64_t first = ui().drafts()->id_at(0), middle = ui().drafts()->id_at(1),
                       last = ui().drafts()->id_at(2);
    struct Case {
        std::int64_t deleted, then_selected;
    };
    // Deleting the middle row leaves first and last, with last selected. Deleting that one has no
    // row after it, so the selection falls back to first.
    for (const Case& c : {Case{middle, last}, Case{last, first}}) {
        ui().drafts()->select_id(c.deleted);
        fake->yes_no_answers = {true};
        press(ui().drafts(), Qt::Key_Delete);
        EXPECT_FALSE(listed(c.deleted));
        EXPECT_EQ(ui().drafts()->selected_id(), c.then_selected);
    }
}

TEST_F(ShortcutTest, FireOnceFromAnyWidgetOnAnyTab)
{
    struct Case {
        const char* where;
        int tab;
        // A function and not a pointer, because it is called after the tab is switched:
        // currentWidget() then gives the page of that case.
        std::function<QWidget*(const WindowParts&)> widget;
        int key;
        Qt::KeyboardModifiers mods;
        const char* warning;
    };
    const Case cases[] = {
        {"table", 0, [](const WindowParts& w) -> QWidget* { return w.drafts(); }, Qt::Key_Delete, Qt::NoModifier,
         "warn_select_delete"},
        {"table", 0, [](const WindowParts& w) -> QWidget* { return w.drafts(); }, Qt::Key_E, Qt::ControlModifier,
         "warn_select_edit"},
        {"search", 0, [](const WindowParts& w) -> QWidget* { return w.search(); }, Qt::Key_E, Qt::ControlModifier,
         "warn_select_edit"},
        {"language list", 0, [](const WindowParts& w) -> QWidget* { return w.language(); }, Qt::Key_Delete,
         Qt::NoModifier, "warn_select_delete"},
        {"charts tab", 4, [](const WindowParts& w) -> QWidget* { return w.notebook()->currentWidget(); }, Qt::Key_Delete,
         Qt::NoModifier, "warn_select_delete"},
        {"tab bar", 1, [](const WindowParts& w) -> QWidget* { return w.notebook(); }, Qt::Key_E, Qt::ControlModifier,
         "warn_select_edit"},
        {"window", 0, [](const WindowParts& w) -> QWidget* { return w.get("toolbar")->window(); }, Qt::Key_Delete, Qt::NoModifier,
         "warn_select_delete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ui().notebook()->setCurrentIndex(c.tab);
        // With a draft selected, Edit and Delete would go on to their work instead of giving the
        // warning that is counted here.
        ui().drafts()->clearSelection();
        fake->shown.clear();
        press(c.widget(ui()), c.key, c.mods);
        ASSERT_EQ(fake->shown.size(), 1u) << "exactly once, though the key travels up the parents";
        EXPECT_EQ(fake->shown[0].kind, "warning");
        EXPECT_EQ(fake->shown[0].text, qs(t(c.warning)));
    }
}

// A selection the user cannot see must not be deleted: with another tab in front, Delete warns as
// if nothing were selected, though gamma still is.
TEST_F(ShortcutTest, DeleteOnTheChartsTabLeavesTheHiddenSelectionAlone)
{
    ui().drafts()->select_id(gamma);
    ui().notebook()->setCurrentIndex(4);
    fake->yes_no_answers = {true};
    press(ui().notebook()->currentWidget(), Qt::Key_Delete);
    EXPECT_TRUE(listed(gamma));
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].text, qs(t("warn_select_delete")));
}

// The dialog has the main window as its parent, so the keys must stop at the dialog and not travel
// on to the shortcuts of the window behind it.
TEST_F(ShortcutTest, NothingFiresInAnotherWindow)
{
    ui().drafts()->select_id(alpha);
    QDialog dialog(window.get());
    auto* edit = new QLineEdit(QStringLiteral("xyz"), &dialog);
    (new QVBoxLayout(&dialog))->addWidget(edit);
    dialog.show();

    press(edit, Qt::Key_Delete);
    press(edit, Qt::Key_E, Qt::ControlModifier);
    press(&dialog, Qt::Key_Delete);

    EXPECT_TRUE(fake->shown.empty());
    EXPECT_TRUE(listed(alpha));
}

TEST_F(ShortcutTest, CtrlFFindsEscapeClearsAndTheStatusCountsWhatIsShown)
{
    // Without an active window the focus checks below could not succeed.
    window->activateWindow();
    ui().drafts()->setFocus();
    process_events();
    EXPECT_FALSE(ui().search()->placeholderText().isEmpty());
    EXPECT_TRUE(ui().search()->isClearButtonEnabled());

    press(ui().drafts(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(ui().search()->hasFocus());
    // "Beta" fits one of the three drafts, which gives the "1 of 3" in the status line. Once
    // Escape has emptied the field, the plain total returns.
    QTest::keyClicks(ui().search(), QStringLiteral("Beta"));
    process_events();
    EXPECT_EQ(ui().drafts()->row_count(), 1);
    EXPECT_EQ(ui().status()->text(), QStringLiteral("Showing 1 of 3 drafts"));

    press(ui().search(), Qt::Key_Escape);
    EXPECT_EQ(ui().search()->text(), QString());
    EXPECT_EQ(ui().drafts()->row_count(), 3);
    EXPECT_EQ(ui().status()->text(), qs(t("status_total", {{"n", std::int64_t{3}}})));
}

TEST_F(ShortcutTest, CtrlNOpensTheNewDraftDialog)
{
    // Must exist before the key is pressed, since the dialog opens within press() and has to be
    // closed for that call to return.
    testing::ModalCloser closer;
    press(ui().search(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(closer.title, qs(t("dlg_new_title")));
}

}  // namespace
}  // namespace bank_draft
