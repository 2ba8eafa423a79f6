/*
 * Checks how the main window's size and place are turned into text and back, and when they are
 * saved and used. The first tests call the parsing, writing and centring functions directly with
 * made-up screen sizes. The window tests then close or exit a real window and restart it, so that
 * the geometry has to come back from the configuration file or fall back to the centred default.
 */
#include "main_window_fixture.h"

#include "main_window/geometry.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace bank_draft {
namespace {

using testing::MainWindowTest;

// A plus counts from the left or top edge, a minus from the right or bottom one. So -10-20 for
// 1000x600 gives x = 1920 - 1000 - 10 = 910 and y = 1080 - 600 - 20 = 460, --10 gives 930, and
// +-88 is simply x = -88.
TEST(GeometryText, ReadsOnlyTheFullForm)
{
    struct Case {
        const char* text;
        std::optional<WindowGeometry> expected;
    };
    // On a 1920 x 1080 screen.
    const Case cases[] = {
        {"1200x700+360+190", WindowGeometry{1200, 700, 360, 190}},
        {"1200x700+-88+0", WindowGeometry{1200, 700, -88, 0}},
        {"1000x600-10-20", WindowGeometry{1000, 600, 910, 460}},  // right and bottom edges
        {"1000x600--10+0", WindowGeometry{1000, 600, 930, 0}},
        {"", std::nullopt},
        {"garbage", std::nullopt},
        {"1200x700", std::nullopt},
        {"1200x700+1", std::nullopt},
        {"x700+1+1", std::nullopt},
        {"1200X700+1+1", std::nullopt},
        {" 1200x700+1+1", std::nullopt},
        {"1200x700+1+1 ", std::nullopt},
        {"1200x700+1+1+1", std::nullopt},
        {"1200x700++1+1", std::nullopt},
        {"1200x700+1.5+1", std::nullopt},
        {"0x700+1+1", std::nullopt},
        {"1200x0+1+1", std::nullopt},
        {"99999999999x700+1+1", std::nullopt},
        {"-1200x700+1+1", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_geometry(c.text, 1920, 1080), c.expected) << c.text;
}

TEST(GeometryText, WritesWhatItReads)
{
    // Negative positions must be written as +-88: a bare -88 would be read from the right edge, as
    // 1920 - 901 - 88 = 931.
    for (const WindowGeometry& g : {WindowGeometry{1200, 700, 360, 190}, WindowGeometry{901, 501, -88, -3}}) {
        const std::string text = geometry_text(g);
        EXPECT_EQ(parse_geometry(text, 1920, 1080), g) << text;
    }
    EXPECT_EQ(geometry_text({1200, 700, -88, 4}), "1200x700+-88+4");
}

TEST(GeometryText, DefaultIsCentredRoundedDown)
{
    struct Case {
        int sw, sh;
        WindowGeometry expected;
    };
    // Half the space left over: (1920 - 1200) / 2 = 360. On a narrower screen this is negative and
    // must round down, where C++ integer division would turn -87.5 into -87.
    const Case cases[] = {
        {1920, 1080, {1200, 700, 360, 190}},
        {1024, 768, {1200, 700, -88, 34}},  // 176 pixels too narrow
        {1025, 701, {1200, 700, -88, 0}},   // -87.5 rounds down
        {800, 600, {1200, 700, -200, -50}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(default_geometry(c.sw, c.sh), c.expected) << c.sw << "x" << c.sh;
}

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
        // Quitting has no effect before the event loop runs, so the entry is triggered by a timer
        // that fires inside exec().
        QTimer::singleShot(0, app->root, [this] { menu_entry(app->file_menu, "menu_exit")->trigger(); });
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
    // Differs from the saved geometry in all four numbers, so a save on Exit would show below.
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

    // restart() destroys the window without closing it, so this file is not overwritten before it
    // is read. The unusable geometry must not cost the language stored beside it.
    dir.write("bank_draft_config.json", R"({"lang": "en", "main_geom": "wide and tall"})");
    restart();
    EXPECT_EQ(LANG, "en");
    EXPECT_EQ(shown(), centred);

    // Saved on a screen that is gone: out of reach, so centred instead.
    dir.write("bank_draft_config.json", R"({"main_geom": "1000x600+5000+40"})");
    restart();
    EXPECT_EQ(shown(), centred);
}

}  // namespace
}  // namespace bank_draft
