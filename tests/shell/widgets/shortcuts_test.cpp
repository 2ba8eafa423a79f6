#include "support/modal_closer.h"
#include "main_window_fixture.h"

#include "main_window/shortcuts.h"
#include "records/widgets/draft_list.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace bank_draft {
namespace {

using testing::MainWindowTest;

TEST(ShortcutKeys, MapOnlyTheFourBindings)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        std::optional<ShortcutCommand> expected;
    };
    const Case cases[] = {
        {Qt::Key_N, Qt::ControlModifier, ShortcutCommand::New},
        {Qt::Key_E, Qt::ControlModifier, ShortcutCommand::Edit},
        {Qt::Key_P, Qt::ControlModifier, ShortcutCommand::Print},
        {Qt::Key_Delete, Qt::NoModifier, ShortcutCommand::Delete},
        {Qt::Key_Delete, Qt::KeypadModifier, ShortcutCommand::Delete},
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

class ShortcutTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        LANG = "en";
        alpha = add_draft("A-1", "Alpha", 10);
        beta = add_draft("B-2", "Beta", 20);
        gamma = add_draft("G-3", "Gamma", 30);
        start();
    }
    void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(w, static_cast<Qt::Key>(key), mods);
        process_events();
    }
    bool listed(std::int64_t id) const
    {
        for (int r = 0; r < app->tree->row_count(); ++r)
            if (app->tree->id_at(r) == id)
                return true;
        return false;
    }
    std::int64_t alpha = 0, beta = 0, gamma = 0;
};

TEST_F(ShortcutTest, DeleteInTheSearchFieldRemovesACharacterThenAsks)
{
    app->search_var->setText(QStringLiteral("a"));
    ASSERT_EQ(app->tree->row_count(), 3);
    app->tree->select_id(beta);
    app->search_var->setCursorPosition(0);
    fake->yes_no_answers = {true};

    press(app->search_var, Qt::Key_Delete);

    EXPECT_EQ(app->search_var->text(), QString()) << "the field handles the key first";
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "question");
    EXPECT_EQ(fake->shown[0].text, qs(t("confirm_delete")));
    EXPECT_FALSE(listed(beta));
    EXPECT_TRUE(listed(alpha));
    EXPECT_TRUE(listed(gamma));
}

TEST_F(ShortcutTest, DeleteAsksAboutNothingTheEditedSearchHides)
{
    // Removing the "l" of "Alp" leaves "Ap", which no longer lists Alpha.
    app->search_var->setText(QStringLiteral("Alp"));
    app->tree->select_id(alpha);
    app->search_var->setCursorPosition(1);

    press(app->search_var, Qt::Key_Delete);

    EXPECT_EQ(app->search_var->text(), QStringLiteral("Ap"));
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "warning");
    EXPECT_EQ(fake->shown[0].text, qs(t("warn_select_delete")));
    EXPECT_FALSE(listed(alpha));
    app->search_var->clear();
    EXPECT_TRUE(listed(alpha));
}

TEST_F(ShortcutTest, FireOnceFromAnyWidgetOnAnyTab)
{
    struct Case {
        const char* where;
        int tab;
        std::function<QWidget*(BankDraftApp&)> widget;
        int key;
        Qt::KeyboardModifiers mods;
        const char* warning;
    };
    const Case cases[] = {
        {"table", 0, [](BankDraftApp& a) -> QWidget* { return a.tree; }, Qt::Key_Delete, Qt::NoModifier,
         "warn_select_delete"},
        {"table", 0, [](BankDraftApp& a) -> QWidget* { return a.tree; }, Qt::Key_E, Qt::ControlModifier,
         "warn_select_edit"},
        {"search", 0, [](BankDraftApp& a) -> QWidget* { return a.search_var; }, Qt::Key_E, Qt::ControlModifier,
         "warn_select_edit"},
        {"charts tab", 4, [](BankDraftApp& a) -> QWidget* { return a.notebook->currentWidget(); }, Qt::Key_Delete,
         Qt::NoModifier, "warn_select_delete"},
        {"tab bar", 1, [](BankDraftApp& a) -> QWidget* { return a.notebook; }, Qt::Key_E, Qt::ControlModifier,
         "warn_select_edit"},
        {"window", 0, [](BankDraftApp& a) -> QWidget* { return a.root; }, Qt::Key_Delete, Qt::NoModifier,
         "warn_select_delete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        app->notebook->setCurrentIndex(c.tab);
        app->tree->clearSelection();
        fake->shown.clear();
        press(c.widget(*app), c.key, c.mods);
        ASSERT_EQ(fake->shown.size(), 1u) << "exactly once, though the key travels up the parents";
        EXPECT_EQ(fake->shown[0].kind, "warning");
        EXPECT_EQ(fake->shown[0].text, qs(t(c.warning)));
    }
}

TEST_F(ShortcutTest, DeleteOnTheChartsTabActsOnTheHiddenSelection)
{
    app->tree->select_id(gamma);
    app->notebook->setCurrentIndex(4);
    fake->yes_no_answers = {true};
    press(app->notebook->currentWidget(), Qt::Key_Delete);
    EXPECT_FALSE(listed(gamma));
}

TEST_F(ShortcutTest, NothingFiresInAnotherWindow)
{
    app->tree->select_id(alpha);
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

TEST_F(ShortcutTest, CtrlNOpensTheNewDraftDialog)
{
    testing::ModalCloser closer;
    press(app->search_var, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(closer.title, qs(t("dlg_new_title")));
}

TEST_F(ShortcutTest, CtrlPDoesNothingWhilePrintingIsAbsent)
{
    app->tree->select_id(alpha);
    press(app->tree, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(fake->shown.empty());
}

}  // namespace
}  // namespace bank_draft
