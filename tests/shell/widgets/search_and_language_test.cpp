// The search field and the language choice stay within reach whatever the
// language and the toolbar hold.
#include "main_window_fixture.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <string>

namespace bank_draft {
namespace {

using testing::MainWindowTest;

// The checks need both visibility and position, since a widget pushed past the window's edge still
// counts as visible to Qt.
class SearchAndLanguageTest : public MainWindowTest {
protected:
    // Shown, and wholly inside the window.
    bool in_sight(const QWidget* w) const
    {
        // mapTo() gives the corner in window coordinates; pos() would be relative to the parent
        // and wrong for a widget nested in the toolbar.
        const QRect placed(w->mapTo(window.get(), QPoint(0, 0)), w->size());
        return w->isVisible() && window->rect().contains(placed);
    }
};

TEST_F(SearchAndLanguageTest, SearchAndLanguageInSightAtTheDefaultSize)
{
    struct Case {
        const char* lang;
        bool debug;
    };
    for (const Case c : {Case{"en", false}, Case{"fr", false}, Case{"en", true}, Case{"fr", true}}) {
        SCOPED_TRACE(std::string(c.lang) + (c.debug ? " with the offset controls" : ""));
        // The window is stopped first, since the language and DEBUG_MODE have to be in place when
        // the next start() builds it.
        stop();
        apply_language(c.lang);
        DEBUG_MODE = c.debug;
        start();
        process_events();
        EXPECT_TRUE(in_sight(ui().search()));
        EXPECT_TRUE(in_sight(ui().language()));
        EXPECT_EQ(ui().language()->currentText(), QString::fromLatin1(c.lang));
        // Pictures for the eye, named by case, such as velmora_search_fr_debug.png; whether they
        // were saved is not checked.
        window->grab().save(QStringLiteral("/tmp/velmora_search_%1%2.png").arg(c.lang, c.debug ? "_debug" : ""));

        // Ctrl+F from another tab: the list it filters comes to the front.
        ui().notebook()->setCurrentIndex(4);
        // A widget reports focus only in an active window. Focus then goes to the tabs, so finding
        // it in the search field proves the shortcut moved it.
        window->activateWindow();
        ui().notebook()->setFocus();
        QTest::keyClick(ui().notebook(), Qt::Key_F, Qt::ControlModifier);
        process_events();
        EXPECT_TRUE(ui().search()->hasFocus());
        EXPECT_EQ(ui().notebook()->currentIndex(), 0);
    }
}

TEST_F(SearchAndLanguageTest, TheLanguageMenuSwitchesAndShowsTheLanguageInUse)
{
    apply_language("en");
    start();
    // Joins the names of the checked entries, so comparing with one name also proves the other is
    // off: both on would give "lang_enlang_fr", none an empty string.
    auto checked = [this] {
        QString out;
        for (const char* name : {"lang_en", "lang_fr"})
            if (ui().action(name)->isChecked())
                out += QString::fromLatin1(name);
        return out;
    };
    EXPECT_EQ(checked(), "lang_en");
    EXPECT_EQ(ui().menu("menu_settings")->title().remove(QLatin1Char('&')), "Settings");

    // One trigger must change the language in use, the saved setting, the list and the captions
    // together.
    ui().action("lang_fr")->trigger();
    process_events();
    EXPECT_EQ(LANG, "fr");
    EXPECT_EQ(config().at("lang"), "fr");
    EXPECT_EQ(ui().language()->currentText(), "fr") << "the list follows the menu";
    EXPECT_EQ(checked(), "lang_fr");
    EXPECT_EQ(ui().menu("menu_settings")->title().remove(QLatin1Char('&')), "Parametres");
    EXPECT_EQ(ui().button("btn_new")->text(), "Nouveau");

    // And back from the list: the menu follows it.
    ui().language()->setCurrentText(QStringLiteral("en"));
    // Qt sends activated() when the user picks an entry, not when code sets the text, so the test
    // sends it itself.
    emit ui().language()->activated(ui().language()->currentIndex());
    process_events();
    EXPECT_EQ(LANG, "en");
    EXPECT_EQ(checked(), "lang_en");
}

}  // namespace
}  // namespace bank_draft
