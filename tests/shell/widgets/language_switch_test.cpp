#include "main_window_fixture.h"

#include "records/widgets/draft_list.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>

namespace bank_draft {
namespace {

using testing::MainWindowTest;

class LanguageSwitchTest : public MainWindowTest {
protected:
    // What a user does: pick the entry in the drop-down list.
    void choose(const char* lang)
    {
        app->lang_var->setCurrentText(QString::fromLatin1(lang));
        emit app->lang_var->activated(app->lang_var->currentIndex());
    }
};

TEST_F(LanguageSwitchTest, RelabelsTheWindowAndReloadsTheList)
{
    add_draft("S1", "Acme", 1234.5);
    start();
    ASSERT_EQ(LANG, "fr");
    EXPECT_EQ(app->tree->model()->index(0, 5).data().toString(), QStringLiteral("1234,500"));
    app->search_var->setText(QStringLiteral("S"));
    app->notebook->setCurrentIndex(2);
    app->tree->selectRow(0);
    QMenuBar* old_bar = app->menubar;

    choose("en");

    EXPECT_EQ(LANG, "en");
    EXPECT_EQ(config().at("lang"), "en") << "the choice is saved at once";
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Velmora v1.1 (build 8)"));
    EXPECT_NE(app->menubar, old_bar) << "the menu bar is built again";
    EXPECT_EQ(app->file_menu->title(), QStringLiteral("File"));
    EXPECT_EQ(app->file_menu->actions().first()->text(), QStringLiteral("New Bill of Exchange\tCtrl+N"));
    EXPECT_EQ(app->help_menu->actions().first()->text(), QStringLiteral("Help Contents"));
    EXPECT_EQ(app->btn_new->text(), QStringLiteral("New"));
    EXPECT_EQ(app->btn_preview->text(), QStringLiteral("Preview"));
    EXPECT_EQ(app->btn_refresh->text(), QStringLiteral("Refresh"));
    EXPECT_EQ(app->search_label->text(), QStringLiteral("  Search:"));
    EXPECT_EQ(app->notebook->tabText(0), QString::fromUtf8("\U0001F4C4 Drafts"));
    EXPECT_EQ(app->notebook->tabText(3), QString::fromUtf8("\U0001F967 Monthly by Payee && Status"));
    EXPECT_EQ(app->tree->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Serial No."));
    EXPECT_EQ(app->tree->model()->headerData(11, Qt::Horizontal).toString(), QStringLiteral("Status"));

    // Reloaded in the new language's form, with the selection dropped.
    EXPECT_EQ(app->tree->model()->index(0, 5).data().toString(), QStringLiteral("1,234.500"));
    EXPECT_FALSE(app->get_selected_id());
    // Left as they were.
    EXPECT_EQ(app->search_var->text(), QStringLiteral("S"));
    EXPECT_EQ(app->notebook->currentIndex(), 2);
    EXPECT_EQ(app->tree->horizontalHeader()->sectionSize(4), 180);
}

TEST_F(LanguageSwitchTest, ChoosingTheLanguageInUseSwitchesAgain)
{
    LANG = "en";
    start();
    ASSERT_FALSE(config_exists());
    add_draft("S1", "Acme", 5);
    ASSERT_EQ(app->tree->row_count(), 0);

    choose("en");

    EXPECT_TRUE(config_exists());
    EXPECT_EQ(app->tree->row_count(), 1);
}

TEST_F(LanguageSwitchTest, TheChosenLanguageIsTheOneOfTheNextStart)
{
    start();
    choose("en");
    restart();
    EXPECT_EQ(LANG, "en");
    EXPECT_EQ(app->lang_var->currentText(), QStringLiteral("en"));
    EXPECT_EQ(app->btn_delete->text(), QStringLiteral("Delete"));
}

}  // namespace
}  // namespace bank_draft
