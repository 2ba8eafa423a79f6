#include "main_window_fixture.h"

#include "window_geometry.h"

#include <QApplication>
#include <QHeaderView>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>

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

// Leaving by File > Exit or by the close button keeps the same things: the
// window's place and size and the list's sort.
TEST_F(WindowGeometryTest, ExitAndCloseBothKeepTheWindowAndTheSort)
{
    const std::int64_t a = add_draft("S-B", "Beta", 10);
    const std::int64_t b = add_draft("S-A", "Alpha", 30);
    const struct {
        const char* how;
        std::function<void()> leave;
    } ways[] = {
        {"exit", [this] { exit_through_menu(); }},
        {"close", [this] { window->close(); }},
    };
    const int payee = 4;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        std::filesystem::remove(CONFIG_PATH);
        restart();
        EXPECT_EQ(ui().drafts()->id_at(0), b) << "newest first until the user sorts";
        place(950, 550, 5, 6);
        ui().drafts()->horizontalHeader()->setSortIndicator(payee, Qt::DescendingOrder);
        way.leave();
        ASSERT_TRUE(config_exists());
        EXPECT_EQ(config().at("main_geom"), "950x550+5+6");

        restart();
        EXPECT_EQ(shown(), (WindowGeometry{950, 550, 5, 6}));
        EXPECT_EQ(ui().drafts()->horizontalHeader()->sortIndicatorSection(), payee);
        EXPECT_EQ(ui().drafts()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        EXPECT_EQ(ui().drafts()->id_at(0), a) << "Beta before Alpha";

        // Back to the register's own order: nothing sorted at the next start.
        ui().drafts()->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        way.leave();
        restart();
        EXPECT_EQ(ui().drafts()->horizontalHeader()->sortIndicatorSection(), -1);
        EXPECT_EQ(ui().drafts()->id_at(0), b);
    }
}

TEST_F(WindowGeometryTest, ASavedSortThatIsNotAColumnIsLeftOut)
{
    for (const char* sort : {R"({"column": 13, "descending": true})", R"({"column": -1, "descending": false})",
                             R"({"column": "4", "descending": true})", R"({"column": 4})", R"("payee")"}) {
        SCOPED_TRACE(sort);
        dir.write("bank_draft_config.json", std::string(R"({"lang": "en", "list_sort": )") + sort + "}");
        restart();
        EXPECT_EQ(LANG, "en") << "the other members still read";
        EXPECT_EQ(ui().drafts()->horizontalHeader()->sortIndicatorSection(), -1);
    }
}

TEST_F(WindowGeometryTest, NoOrInvalidGeometryGivesTheCentredDefault)
{
    const WindowGeometry centred = default_geometry(screen().width(), screen().height());
    start();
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

// The divider between the notebook and the preview pane is the user's: its
// place is saved with the window and found again at the next start. A user
// who never moved it finds the settings file as it was.
TEST_F(WindowGeometryTest, TheDividerAboveThePreviewIsRememberedWithTheWindow)
{
    auto open_preview = [&] {
        place(1000, 700, 30, 40);
        ui().button("btn_preview")->click();
        QApplication::processEvents();
        return window->findChild<QWidget*>(QStringLiteral("preview_pane"));
    };
    start();
    QWidget* pane = open_preview();
    const int first = pane->height();
    window->close();
    EXPECT_FALSE(config().contains("preview_height"));

    restart();
    pane = open_preview();
    EXPECT_EQ(pane->height(), first);
    auto* split = window->findChild<QSplitter*>(QStringLiteral("main_split"));
    ASSERT_TRUE(split);
    QSplitterHandle* handle = split->handle(1);
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent e(type, at, handle->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(handle, &e);
    };
    const QPoint grip = handle->rect().center();
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    send(QEvent::MouseMove, grip + QPoint(0, 120), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grip + QPoint(0, 120), Qt::NoButton);
    const int dragged = pane->height();
    EXPECT_EQ(dragged, first - 120);
    if (const char* out = std::getenv("VELMORA_SCREENSHOTS"))
        window->grab().save(QString::fromUtf8(out) + "/main_window_divider.png");
    window->close();
    EXPECT_EQ(config().at("preview_height"), dragged);

    restart();
    pane = open_preview();
    EXPECT_EQ(pane->height(), dragged);
}

}  // namespace
}  // namespace bank_draft
