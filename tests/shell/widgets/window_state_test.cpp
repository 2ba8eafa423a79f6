#include "main_window_fixture.h"

#include "window_geometry.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace bank_draft {
namespace {

using testing::MainWindowTest;

class WindowGeometryTest : public MainWindowTest {
protected:
    static QSize screen() { return QGuiApplication::primaryScreen()->geometry().size(); }
    WindowGeometry shown() const { return {window->width(), window->height(), window->x(), window->y()}; }
    void place(int w, int h, int x, int y)
    {
        window->resize(w, h);
        window->move(x, y);
    }
    // File > Exit from inside a running event loop, as a user would choose it.
    void exit_through_menu()
    {
        QTimer::singleShot(0, window.get(), [this] { menu_entry(ui().menu("menu_file"), "menu_exit")->trigger(); });
        EXPECT_EQ(QApplication::exec(), 0);
    }
};

TEST_F(WindowGeometryTest, CloseButtonSavesTheGeometryForTheNextStart)
{
    start();
    place(1000, 600, 30, 40);
    window->close();
    EXPECT_EQ(config().at("main_geom"), "1000x600+30+40");

    restart();
    EXPECT_EQ(shown(), (WindowGeometry{1000, 600, 30, 40}));
}

TEST_F(WindowGeometryTest, ExitSavesNothing)
{
    start();
    place(1000, 600, 30, 40);
    window->close();
    restart();
    place(950, 550, 5, 6);
    exit_through_menu();

    EXPECT_TRUE(window->isVisible()) << "Exit does not close the window";
    EXPECT_EQ(config().at("main_geom"), "1000x600+30+40") << "the last close through the button";
    restart();
    EXPECT_EQ(shown(), (WindowGeometry{1000, 600, 30, 40}));
}

TEST_F(WindowGeometryTest, NoOrInvalidGeometryGivesTheCentredDefault)
{
    const WindowGeometry centred = default_geometry(screen().width(), screen().height());
    start();
    exit_through_menu();
    EXPECT_FALSE(config_exists());
    restart();
    EXPECT_EQ(shown(), centred);

    dir.write("bank_draft_config.json", R"({"lang": "en", "main_geom": "wide and tall"})");
    restart();
    EXPECT_EQ(LANG, "en");
    EXPECT_EQ(shown(), centred);

    // Saved on a screen that is gone: out of reach, so centred instead.
    dir.write("bank_draft_config.json", R"({"main_geom": "1000x600+5000+40"})");
    restart();
    EXPECT_EQ(shown(), centred);

    // Larger than every screen can show: centred too, and saved back so.
    for (const char* huge : {"999999x999999+0+0", "1000x999999+0+0", "999999x600+0+0"}) {
        dir.write("bank_draft_config.json", std::string(R"({"main_geom": ")") + huge + "\"}");
        restart();
        EXPECT_EQ(shown(), centred) << huge;
    }
    window->close();
    EXPECT_EQ(config().at("main_geom"), geometry_text(centred));
}

}  // namespace
}  // namespace bank_draft
