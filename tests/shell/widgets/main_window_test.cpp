/*
 * Starts the real main window in a fresh application directory and checks what a user finds there:
 * captions, menus, tooltips, the loading of each tab, the about box and the help window. Tests put
 * drafts or help pages in place, start the window and act through its widgets or through the app
 * object. Lists and totals fill in the background, so a test waits for them before it counts rows.
 * Message boxes go to the fixture's fake dialogs, which record them in fake->shown. The last two
 * tests open no window and look at the files the build puts beside the program.
 */
#include "main_window_fixture.h"
#include "support/report_loads.h"

#include "records/widgets/draft_list.h"
#include "render/form_layout.h"
#include "widgets/help_window.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QUrl>
#include <QtTest/QTest>

#include <fstream>

namespace bank_draft {
namespace {

using testing::MainWindowTest;

// What a caption shows: Qt doubles a literal '&'.
QString shown(QString caption) { return caption.replace(QStringLiteral("&&"), QStringLiteral("&")); }

QString without_mnemonic(QString text)
{
    // The order matters: doubled '&' are first parked as character 1, then the lone markers are
    // removed, then the parked ones come back as one '&'. "A && &B" becomes "A & B"; removing the
    // markers first would lose the literal '&' as well.
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
}

std::vector<QString> entries(QMenu* menu)
{
    std::vector<QString> out;
    // Separators become "-", so that a comparison also fixes how the entries are grouped. The key
    // after the tab character stays in the text, as in "\tCtrl+N".
    for (QAction* a : menu->actions())
        out.push_back(a->isSeparator() ? QStringLiteral("-") : without_mnemonic(a->text()));
    return out;
}

TEST_F(MainWindowTest, FirstStartShowsTheFrenchWindow)
{
    start();
    EXPECT_EQ(LANG, "fr");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Velmora v1.1 (build 8)"));
    EXPECT_EQ(window->minimumSize(), QSize(900, 500));
    EXPECT_TRUE(window->isVisible());

    const char* tabs[] = {"tab_drafts",         "tab_monthly", "tab_payee_monthly",
                          "tab_status_monthly", "tab_charts",  "tab_due_dates"};
    ASSERT_EQ(ui().notebook()->count(), 6);
    // The tab captions hold '&' doubled while the translated texts hold it once, so they are
    // compared through shown().
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(shown(ui().notebook()->tabText(i)), qs(t(tabs[i])));
    EXPECT_EQ(ui().notebook()->currentIndex(), 0);

    EXPECT_EQ(ui().button("btn_new")->text(), QStringLiteral("Nouveau"));
    EXPECT_EQ(ui().button("btn_load_layout")->text(), QStringLiteral("Charger la mise en page"));
    EXPECT_EQ(ui().get<QLabel>("search_label")->text(), QStringLiteral("  Recherche :"));
    EXPECT_EQ(ui().language()->currentText(), QStringLiteral("fr"));
    EXPECT_EQ(ui().find<QLineEdit>("offset_x"), nullptr) << "offset controls only in debug mode";

    EXPECT_EQ(ui().menu("menu_file")->title(), QStringLiteral("&Fichier"));
    // The whole menu in order, with its separators and keys. An entry added to, moved in or taken
    // from the File menu has to be changed here too.
    const std::vector<QString> file = {qs(t("menu_new")) + "\tCtrl+N",
                                       qs(t("menu_edit")) + "\tCtrl+E",
                                       qs(t("menu_delete")) + "\tDel",
                                       "-",
                                       qs(t("menu_manage_payees")),
                                       qs(t("menu_manage_drawers")),
                                       qs(t("menu_edit_layout")),
                                       "-",
                                       qs(t("menu_print")) + "\tCtrl+P",
                                       qs(t("history_menu_draft")) + "\tCtrl+H",
                                       qs(t("history_menu_all")),
                                       qs(t("menu_export")),
                                       qs(t("menu_export_xlsx")),
                                       "-",
                                       qs(t("menu_calibration_page")),
                                       qs(t("menu_calibrate")),
                                       "-",
                                       qs(t("menu_backup")),
                                       qs(t("menu_restore")),
                                       qs(t("menu_move_register")),
                                       "-",
                                       qs(t("menu_exit"))};
    EXPECT_EQ(entries(ui().menu("menu_file")), file);
    EXPECT_EQ(entries(ui().menu("menu_help")), (std::vector<QString>{qs(t("menu_help_contents")), qs(t("menu_about"))}));
}

TEST_F(MainWindowTest, EveryToolbarButtonHasATooltipInTheLanguage)
{
    start();
    // English comes last on purpose: the check after the loop reads the English tooltip from the
    // window as the loop leaves it.
    for (const char* lang : {"fr", "en"}) {
        app->change_language(lang);
        for (QPushButton* b : ui().get("toolbar")->findChildren<QPushButton*>())
            EXPECT_FALSE(b->toolTip().isEmpty()) << lang << " " << b->objectName().toStdString();
    }
    EXPECT_EQ(ui().button("btn_new")->toolTip(), QStringLiteral("New Bill of Exchange (Ctrl+N)"));
}

TEST_F(MainWindowTest, SelectingATabLoadsItsTotalsButNotTheDraftList)
{
    add_draft("S1", "Acme", 10);
    start();
    ASSERT_EQ(ui().drafts()->row_count(), 1);
    // Written to the database behind the window's back, so the list can learn of it only by
    // loading again.
    add_draft("S2", "Bolt", 20);

    ui().notebook()->setCurrentIndex(1);
    ui().notebook()->setCurrentIndex(4);
    // Coming back to the first tab must not reload the list either: it keeps one row until Refresh
    // is clicked.
    ui().notebook()->setCurrentIndex(0);
    EXPECT_EQ(ui().drafts()->row_count(), 1);

    ui().button("btn_refresh")->click();
    ui().wait_for_list();
    EXPECT_EQ(ui().drafts()->row_count(), 2);
    EXPECT_EQ(ui().status()->text(), qs(t("status_total", {{"n", std::int64_t{2}}})));
}

// A tab is known by its page, not by its place: moved to the end, the monthly
// totals still load when chosen and keep their caption through a language
// switch.
TEST_F(MainWindowTest, AMovedTabStillLoadsAndIsNamedAsItsPage)
{
    add_draft("S1", "Acme", 10);
    // Returns before any event has run, so the totals are still empty and the rows found later
    // come from choosing the tab.
    start(false);
    QTabWidget* tabs = ui().notebook();
    QWidget* monthly = tabs->widget(1);
    // Moving page 1 to the end shifts the pages behind it one place forward: the totals by payee
    // go from 2 to 1 and the due dates from 5 to 4. The captions checked at the end follow these
    // new places.
    tabs->tabBar()->moveTab(1, 5);
    ASSERT_EQ(tabs->widget(5), monthly);
    ASSERT_EQ(ui().totals("totals_monthly")->model()->rowCount(), 0);

    tabs->setCurrentIndex(5);
    ASSERT_TRUE(testing::wait_for_reports(window.get()));
    EXPECT_EQ(ui().totals("totals_monthly")->model()->rowCount(), 1);

    app->change_language("en");
    EXPECT_EQ(shown(tabs->tabText(5)), qs(t("tab_monthly")));
    EXPECT_EQ(shown(tabs->tabText(1)), qs(t("tab_payee_monthly")));
    EXPECT_EQ(shown(tabs->tabText(4)), qs(t("tab_due_dates")));
}

// The hidden totals tabs fill once the window is on screen, not before; the
// due dates wait until their tab is shown.
TEST_F(MainWindowTest, HiddenTabsFillAfterTheWindowIsPainted)
{
    add_draft("S1", "Acme", 10);
    // No event may run before the first counts, or the hidden tabs could already have begun to
    // fill.
    start(false);
    const char* tables[] = {"totals_monthly", "totals_payee_monthly", "totals_status_monthly"};
    for (const char* name : tables)
        EXPECT_EQ(ui().totals(name)->model()->rowCount(), 0) << name;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // qWaitFor keeps running events until the row arrives or its time is up; one draft gives one
    // row in each of these tables.
    for (const char* name : tables)
        EXPECT_TRUE(QTest::qWaitFor([&] { return ui().totals(name)->model()->rowCount() == 1; })) << name;
    // Lets the loads under way finish first, so that an empty due-dates table means it was not
    // asked for, rather than not ready yet.
    ASSERT_TRUE(testing::wait_for_reports(window.get()));
    // The due dates are read when their tab is shown, not before.
    EXPECT_EQ(ui().get<QTableView>("due_dates_table")->model()->rowCount(), 0);
    // Chosen by its page and not by a number, so the test does not depend on the order of the
    // tabs.
    ui().notebook()->setCurrentWidget(ui().get<QWidget>("due_dates_tab"));
    ASSERT_TRUE(testing::wait_for_reports(window.get()));
    EXPECT_EQ(ui().get<QTableView>("due_dates_table")->model()->rowCount(), 2);  // heading and draft
}

TEST_F(MainWindowTest, AboutShowsTheBuildAndTheDataFolder)
{
    apply_language("en");
    start();
    menu_entry(ui().menu("menu_help"), "menu_about")->trigger();
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "information");
    EXPECT_EQ(fake->shown[0].title, qs(t("about_title")));
    // Only the beginning is compared; text after the licence name may change freely. The folder is
    // the test's own directory, so it differs from run to run.
    EXPECT_TRUE(fake->shown[0].text.startsWith(QStringLiteral("Velmora v1.1\nManage and print bills of exchange.\nBuild 8\n\n"
                                                              "Data folder: ") +
                                               qs(dir.path()) + QStringLiteral("\n\nLicence: AGPL-3.0-or-later")))
        << fake->shown[0].text.toStdString();
}

// The help window, or null while help has not been shown.
HelpWindow* help_window(const testing::WindowParts& ui) { return ui.find<HelpWindow>("help_window"); }

// Empty when there is no help window. Trimmed because an image in a paragraph of its own leaves a
// line break behind: "English", a break and the image's character come out as "English".
QString help_text(const testing::WindowParts& ui)
{
    // Without the stand-in character of an image.
    return help_window(ui) ? help_window(ui)->browser()->toPlainText().remove(QChar(0xFFFC)).trimmed() : QString();
}

TEST_F(MainWindowTest, HelpShowsThePageOfTheLanguageOrTheEnglishOneInItsOwnWindow)
{
    struct Case {
        const char* lang;
        std::vector<const char*> present;
        const char* shown;  // nullptr: the warning
    };
    // French falls back to the English page, but English never falls back to the French one: with
    // only help_fr.html present it gets the warning, just as when both pages are missing.
    const Case cases[] = {
        {"fr", {"help.html", "help_fr.html"}, "help_fr.html"},
        {"fr", {"help.html"}, "help.html"},
        {"en", {"help.html", "help_fr.html"}, "help.html"},
        {"en", {"help_fr.html"}, nullptr},
        {"fr", {}, nullptr},
    };
    start();
    // menu_entry compares captions with the text of the current language, so the entry is looked
    // up before the cases change that language.
    QAction* help = menu_entry(ui().menu("menu_help"), "menu_help_contents");
    ASSERT_NE(help, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " -> " + (c.shown ? c.shown : "warning"));
        // Both pages go first, so that a case sees just the files it lists. Removing a file that
        // is not there is no error.
        for (const char* name : {"help.html", "help_fr.html"})
            std::filesystem::remove(dir.file(name));
        for (const char* name : c.present)
            dir.write(name, std::string("<html><body><p>page ") + name + "</p></body></html>");
        // A window left open by the case before would make the visibility checks below say nothing
        // about this one.
        if (help_window(ui()))
            help_window(ui())->close();
        apply_language(c.lang);
        fake->shown.clear();
        help->trigger();
        if (c.shown) {
            EXPECT_TRUE(fake->shown.empty()) << "no desktop program asked";
            ASSERT_NE(help_window(ui()), nullptr);
            EXPECT_TRUE(help_window(ui())->isVisible());
            EXPECT_FALSE(help_window(ui())->isModal());
            // Each page's text holds its own file name, which tells which of the two was loaded.
            EXPECT_EQ(help_text(ui()), QStringLiteral("page %1").arg(QLatin1String(c.shown)));
            EXPECT_EQ(help_window(ui())->windowTitle(), qs(t("help_title")));
        } else {
            ASSERT_EQ(fake->shown.size(), 1u);
            EXPECT_EQ(fake->shown[0].kind, "warning");
            EXPECT_EQ(fake->shown[0].title, qs(t("err_title")));
            EXPECT_EQ(fake->shown[0].text, qs(t("err_help_not_found")));
            // Earlier cases have already created the window, so a closed one is accepted here as
            // well as none.
            EXPECT_TRUE(!help_window(ui()) || !help_window(ui())->isVisible());
        }
    }
}

TEST_F(MainWindowTest, TheHelpWindowFollowsTheLanguageAndFindsImagesBesideThePage)
{
    dir.write("help.html", "<html><body><p>English</p><img src=\"shot.png\"></body></html>");
    dir.write("help_fr.html", "<html><body><p>Francais</p><img src=\"shot.png\"></body></html>");
    QImage shot(8, 8, QImage::Format_RGB32);
    shot.fill(Qt::red);
    ASSERT_TRUE(shot.save(qs(dir.file("shot.png"))));
    apply_language("fr");
    start();
    ui().action("menu_help_contents")->trigger();
    ASSERT_NE(help_window(ui()), nullptr);
    EXPECT_EQ(help_text(ui()), QStringLiteral("Francais"));
    // The address is relative, so an image comes back only if the browser looks in the folder of
    // the page it shows. A null value would mean it was not found.
    const QVariant image =
        help_window(ui())->browser()->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("shot.png")));
    EXPECT_FALSE(image.isNull()) << "the page's image, found beside it";

    // The window is not modal: the main window's commands still run.
    app->change_language(QStringLiteral("en"));
    // The open window changes its page with the language, without help being asked for again.
    EXPECT_EQ(help_text(ui()), QStringLiteral("English"));
    EXPECT_EQ(help_window(ui())->windowTitle(), QStringLiteral("Velmora Help"));
    help_window(ui())->grab().save(QStringLiteral("/tmp/velmora_help.png"));

    // A closed window stays closed through a switch, and one window serves.
    help_window(ui())->close();
    app->change_language(QStringLiteral("fr"));
    EXPECT_FALSE(help_window(ui())->isVisible());
    ui().action("menu_help_contents")->trigger();
    // Asking again must show the existing window rather than add a second one, and with the page
    // of the language chosen while it was closed.
    EXPECT_EQ(window->findChildren<HelpWindow*>().size(), 1);
    EXPECT_EQ(help_text(ui()), QStringLiteral("Francais"));
}

TEST_F(MainWindowTest, TheBuildShipsBothHelpPagesBesideTheProgram)
{
    for (const char* name : {"help.html", "help_fr.html"}) {
        std::ifstream in(std::string(VELMORA_BIN_DIR) + "/" + name);
        ASSERT_TRUE(in) << name;
        const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The closing tag shows that the page was copied to its end, not merely that a file of
        // that name exists.
        EXPECT_NE(page.find("</html>"), std::string::npos) << name;
    }
}

TEST_F(MainWindowTest, TheBuildPutsTheSampleFormBesideTheProgram)
{
    // Read as a first start reads them: the layout parses and its scan is found.
    init_paths(VELMORA_BIN_DIR);
    reset_settings();
    // EXPECT rather than ASSERT: a failed ASSERT would leave the test at once and skip the lines
    // that restore the paths.
    EXPECT_EQ(load_form_layout_at(LAYOUT_PATH).status, LayoutStatus::ok) << LAYOUT_PATH;
    EXPECT_TRUE(std::filesystem::is_regular_file(std::string(VELMORA_BIN_DIR) + "/form_scan.png"));
    // The paths and settings are globals, so they are pointed back at the test's own directory
    // before the fixture cleans up.
    init_paths(dir.path());
    reset_settings();
}

}  // namespace
}  // namespace bank_draft
