#include "main_window_fixture.h"

#include "records/widgets/draft_list.h"
#include "render/form_layout.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest/QTest>

#include <fstream>

namespace bank_draft {
namespace {

using testing::MainWindowTest;

// What a caption shows: Qt doubles a literal '&'.
QString shown(QString caption) { return caption.replace(QStringLiteral("&&"), QStringLiteral("&")); }

QString without_mnemonic(QString text)
{
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
}

std::vector<QString> entries(QMenu* menu)
{
    std::vector<QString> out;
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
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(shown(ui().notebook()->tabText(i)), qs(t(tabs[i])));
    EXPECT_EQ(ui().notebook()->currentIndex(), 0);

    EXPECT_EQ(ui().button("btn_new")->text(), QStringLiteral("Nouveau"));
    EXPECT_EQ(ui().button("btn_load_layout")->text(), QStringLiteral("Charger la mise en page"));
    EXPECT_EQ(ui().get<QLabel>("search_label")->text(), QStringLiteral("  Recherche :"));
    EXPECT_EQ(ui().language()->currentText(), QStringLiteral("fr"));
    EXPECT_EQ(ui().find<QLineEdit>("offset_x"), nullptr) << "offset controls only in debug mode";

    EXPECT_EQ(ui().menu("menu_file")->title(), QStringLiteral("&Fichier"));
    const std::vector<QString> file = {qs(t("menu_new")) + "\tCtrl+N",
                                       qs(t("menu_edit")) + "\tCtrl+E",
                                       qs(t("menu_delete")) + "\tDel",
                                       "-",
                                       qs(t("menu_manage_payees")),
                                       qs(t("menu_manage_drawers")),
                                       qs(t("menu_edit_layout")),
                                       "-",
                                       qs(t("menu_print")) + "\tCtrl+P",
                                       qs(t("menu_export")),
                                       qs(t("menu_export_xlsx")),
                                       "-",
                                       qs(t("menu_calibration_page")),
                                       qs(t("menu_calibrate")),
                                       "-",
                                       qs(t("menu_backup")),
                                       qs(t("menu_restore")),
                                       "-",
                                       qs(t("menu_exit"))};
    EXPECT_EQ(entries(ui().menu("menu_file")), file);
    EXPECT_EQ(entries(ui().menu("menu_help")), (std::vector<QString>{qs(t("menu_help_contents")), qs(t("menu_about"))}));
}

TEST_F(MainWindowTest, EveryToolbarButtonHasATooltipInTheLanguage)
{
    start();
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
    add_draft("S2", "Bolt", 20);

    ui().notebook()->setCurrentIndex(1);
    ui().notebook()->setCurrentIndex(4);
    ui().notebook()->setCurrentIndex(0);
    EXPECT_EQ(ui().drafts()->row_count(), 1);

    ui().button("btn_refresh")->click();
    EXPECT_EQ(ui().drafts()->row_count(), 2);
    EXPECT_EQ(ui().status()->text(), qs(t("status_total", {{"n", std::int64_t{2}}})));
}

// The hidden tabs fill once the window is on screen, not before.
TEST_F(MainWindowTest, HiddenTabsFillAfterTheWindowIsPainted)
{
    add_draft("S1", "Acme", 10);
    start();
    const char* tables[] = {"totals_monthly", "totals_payee_monthly", "totals_status_monthly"};
    for (const char* name : tables)
        EXPECT_EQ(ui().totals(name)->model()->rowCount(), 0) << name;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (const char* name : tables)
        EXPECT_TRUE(QTest::qWaitFor([&] { return ui().totals(name)->model()->rowCount() == 1; })) << name;
    EXPECT_EQ(ui().get<QTableView>("due_dates_table")->model()->rowCount(), 2);  // heading and draft
}

TEST_F(MainWindowTest, AboutShowsTheBuild)
{
    LANG = "en";
    start();
    menu_entry(ui().menu("menu_help"), "menu_about")->trigger();
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "information");
    EXPECT_EQ(fake->shown[0].title, qs(t("about_title")));
    EXPECT_TRUE(fake->shown[0].text.startsWith(
        QStringLiteral("Velmora v1.1\nManage and print bills of exchange.\nBuild 8\n\nLicence: AGPL-3.0-or-later")))
        << fake->shown[0].text.toStdString();
}

TEST_F(MainWindowTest, HelpOpensThePageOfTheLanguageOrTheEnglishOne)
{
    struct Case {
        const char* lang;
        std::vector<const char*> present;
        const char* opened;  // nullptr: the warning
    };
    const Case cases[] = {
        {"fr", {"help.html", "help_fr.html"}, "help_fr.html"},
        {"fr", {"help.html"}, "help.html"},
        {"en", {"help.html", "help_fr.html"}, "help.html"},
        {"en", {"help_fr.html"}, nullptr},
        {"fr", {}, nullptr},
    };
    start();
    QAction* help = menu_entry(ui().menu("menu_help"), "menu_help_contents");
    ASSERT_NE(help, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " -> " + (c.opened ? c.opened : "warning"));
        for (const char* name : {"help.html", "help_fr.html"})
            std::filesystem::remove(dir.file(name));
        for (const char* name : c.present)
            dir.write(name, "<html></html>");
        LANG = c.lang;
        fake->shown.clear();
        help->trigger();
        ASSERT_EQ(fake->shown.size(), 1u);
        if (c.opened) {
            EXPECT_EQ(fake->shown[0].kind, "open_document");
            EXPECT_EQ(fake->shown[0].text, qs(dir.file(c.opened)));
        } else {
            EXPECT_EQ(fake->shown[0].kind, "warning");
            EXPECT_EQ(fake->shown[0].title, qs(t("err_title")));
            EXPECT_EQ(fake->shown[0].text, qs(t("err_help_not_found")));
        }
    }
}

// The desktop may have no program for HTML files.
class RefusingDesktop : public testing::FakeDialogs {
public:
    bool open_document(const QString& path) override
    {
        testing::FakeDialogs::open_document(path);
        return false;
    }
};

TEST_F(MainWindowTest, HelpThatTheDesktopCannotOpenIsReported)
{
    auto refusing = std::make_shared<RefusingDesktop>();
    set_dialogs(refusing);
    dir.write("help.html", "<html></html>");
    LANG = "en";
    start();
    ui().action("menu_help_contents")->trigger();
    ASSERT_EQ(refusing->shown.size(), 2u);
    EXPECT_EQ(refusing->shown[1].kind, "warning");
    EXPECT_TRUE(refusing->shown[1].text.contains(qs(dir.file("help.html"))));
}

TEST_F(MainWindowTest, TheBuildShipsBothHelpPagesBesideTheProgram)
{
    for (const char* name : {"help.html", "help_fr.html"}) {
        std::ifstream in(std::string(VELMORA_BIN_DIR) + "/" + name);
        ASSERT_TRUE(in) << name;
        const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(page.find("</html>"), std::string::npos) << name;
    }
}

TEST_F(MainWindowTest, TheBuildPutsTheSampleFormBesideTheProgram)
{
    // Read as a first start reads them: the layout parses and its scan is found.
    init_paths(VELMORA_BIN_DIR);
    load_form_layout();
    EXPECT_EQ(LAYOUT_STATUS, "ok") << LAYOUT_PATH;
    EXPECT_TRUE(std::filesystem::is_regular_file(std::string(VELMORA_BIN_DIR) + "/form_scan.png"));
    init_paths(dir.path());
}

}  // namespace
}  // namespace bank_draft
