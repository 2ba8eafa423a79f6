/*
 * Switches the language of a running main window through its drop-down list and checks what must
 * change and what must stay. The tests start the window and call choose(), which returns once the
 * draft list has been waited for, so its rows can be read straight away. Captions, amounts, Qt's
 * own texts and mnemonics are then compared with what the chosen language requires. The saved
 * config is checked too, once by starting the window again from it.
 */
#include "main_window_fixture.h"

#include "records/widgets/draft_list.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QKeySequence>

namespace bank_draft {
namespace {

using testing::MainWindowTest;

class LanguageSwitchTest : public MainWindowTest {
protected:
    // What a user does: pick the entry in the drop-down list.
    void choose(const char* lang)
    {
        ui().language()->setCurrentText(QString::fromLatin1(lang));
        // Qt emits activated for a user's pick but not when code changes the entry, so it is
        // emitted by hand here.
        emit ui().language()->activated(ui().language()->currentIndex());
        // The switch reloads the list; without this wait a test could still read the old rows.
        ui().wait_for_list();
    }
};

TEST_F(LanguageSwitchTest, RelabelsTheWindowAndReloadsTheList)
{
    const std::int64_t id = add_draft("S1", "Acme", 1234.5);
    start();
    ASSERT_EQ(LANG, "fr");
    // French form of 1234.5: decimal comma, three decimals, no grouping. The same cell must read
    // 1,234.500 after the switch.
    EXPECT_EQ(ui().drafts()->model()->index(0, 5).data().toString(), QStringLiteral("1234,500"));
    ui().search()->setText(QStringLiteral("S"));
    ui().notebook()->setCurrentIndex(2);
    ui().drafts()->selectRow(0);
    QMenuBar* old_bar = window->menuBar();

    choose("en");

    EXPECT_EQ(LANG, "en");
    EXPECT_EQ(config().at("lang"), "en") << "the choice is saved at once";
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Velmora v1.1 (build 8)"));
    EXPECT_NE(window->menuBar(), old_bar) << "the menu bar is built again";
    EXPECT_EQ(ui().menu("menu_file")->title(), QStringLiteral("&File"));
    EXPECT_EQ(ui().menu("menu_file")->actions().first()->text(), QStringLiteral("&New Bill of Exchange\tCtrl+N"));
    EXPECT_EQ(ui().menu("menu_help")->actions().first()->text(), QStringLiteral("&Help Contents"));
    EXPECT_EQ(ui().button("btn_new")->text(), QStringLiteral("New"));
    EXPECT_EQ(ui().button("btn_preview")->text(), QStringLiteral("Preview"));
    EXPECT_EQ(ui().button("btn_refresh")->text(), QStringLiteral("Refresh"));
    EXPECT_EQ(ui().get<QLabel>("search_label")->text(), QStringLiteral("  Search:"));
    EXPECT_EQ(ui().notebook()->tabText(0), QString::fromUtf8("\U0001F4C4 Drafts"));
    // A lone & in a tab caption marks a mnemonic, so the single & seen on screen is stored
    // doubled.
    EXPECT_EQ(ui().notebook()->tabText(3), QString::fromUtf8("\U0001F967 Monthly by Payee && Status"));
    EXPECT_EQ(ui().drafts()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Serial No."));
    EXPECT_EQ(ui().drafts()->model()->headerData(11, Qt::Horizontal).toString(), QStringLiteral("Status"));

    // Reloaded in the new language's form, the selection kept.
    EXPECT_EQ(ui().drafts()->model()->index(0, 5).data().toString(), QStringLiteral("1,234.500"));
    EXPECT_EQ(ui().drafts()->selected_id(), id);
    // Left as they were.
    EXPECT_EQ(ui().search()->text(), QStringLiteral("S"));
    EXPECT_EQ(ui().notebook()->currentIndex(), 2);
    EXPECT_EQ(ui().drafts()->horizontalHeader()->sectionSize(4), 180);
}

TEST_F(LanguageSwitchTest, QtsOwnTextsFollowTheLanguage)
{
    // The caption Qt gives a message box's Yes button, and an entry's Undo.
    const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };
    // translate() returns its source text when no installed translator knows it, so only the
    // French checks need Qt's translations to be loaded.
    const auto undo = [] { return QCoreApplication::translate("QLineEdit", "&Undo"); };
    start();
    ASSERT_EQ(LANG, "fr");
    EXPECT_EQ(yes(), QStringLiteral("&Oui"));
    EXPECT_EQ(undo(), QStringLiteral("&Annuler"));
    choose("en");
    EXPECT_EQ(yes(), QStringLiteral("&Yes"));
    EXPECT_EQ(undo(), QStringLiteral("&Undo"));
    choose("fr");
    EXPECT_EQ(yes(), QStringLiteral("&Oui"));
}

// The letter after the lone '&' of a caption, or none.
QChar mnemonic_of(const QString& text)
{
    // Stops one short of the end: a trailing '&' has no letter after it and counts as no mnemonic.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toLower();
        // Steps over the second half of a doubled '&', which is a literal one. In "A && &B" the
        // pair is passed and the result is 'b'.
        ++i;
    }
    return {};
}

TEST_F(LanguageSwitchTest, EveryMenuAndEntryHasItsOwnMnemonicInBothLanguages)
{
    start();
    for (const char* lang : {"en", "fr"}) {
        SCOPED_TRACE(lang);
        choose(lang);
        QString titles;
        for (QAction* top : window->menuBar()->actions()) {
            const QChar m = mnemonic_of(top->text());
            ASSERT_FALSE(m.isNull()) << top->text().toStdString();
            EXPECT_FALSE(titles.contains(m)) << top->text().toStdString();
            titles += m;
            // Emptied for each menu: two menus may share a letter, but two entries of one menu may
            // not.
            QString entries;
            for (QAction* a : top->menu()->actions()) {
                if (a->isSeparator())
                    continue;
                const QChar e = mnemonic_of(a->text());
                ASSERT_FALSE(e.isNull()) << a->text().toStdString();
                EXPECT_FALSE(entries.contains(e)) << a->text().toStdString();
                entries += e;
            }
        }
        // Alt+F opens File, Fichier in French.
        EXPECT_EQ(QKeySequence::mnemonic(ui().menu("menu_file")->title()), QKeySequence(Qt::ALT | Qt::Key_F));
    }
}

TEST_F(LanguageSwitchTest, ChoosingTheLanguageInUseSwitchesAgain)
{
    apply_language("en");
    start();
    // With no config file before the choice, the one found afterwards must come from choosing the
    // language.
    ASSERT_FALSE(config_exists());
    add_draft("S1", "Acme", 5);
    // add_draft writes straight to the database, so the open list still has no row. The row seen
    // after choose() shows that it was reloaded although the language stayed English.
    ASSERT_EQ(ui().drafts()->row_count(), 0);

    choose("en");

    EXPECT_TRUE(config_exists());
    EXPECT_EQ(ui().drafts()->row_count(), 1);
}

TEST_F(LanguageSwitchTest, TheChosenLanguageIsTheOneOfTheNextStart)
{
    start();
    choose("en");
    // restart() puts the settings globals back but keeps the directory, so English has to come
    // from the saved config.
    restart();
    EXPECT_EQ(LANG, "en");
    EXPECT_EQ(ui().language()->currentText(), QStringLiteral("en"));
    EXPECT_EQ(ui().button("btn_delete")->text(), QStringLiteral("Delete"));
}

}  // namespace
}  // namespace bank_draft
