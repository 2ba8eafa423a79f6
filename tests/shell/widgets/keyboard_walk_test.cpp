// Keyboard walks through the real window after a refused print, as a clerk
// types them: every key goes to the widget that has the focus, dialogs
// included. A walk passes when the program is still there at its end.
#include "main_window_fixture.h"

#include "support/fake_print_platform.h"

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace bank_draft {
namespace {

using testing::FakePrinter;
using testing::FakePrintPlatform;
using testing::MainWindowTest;

struct Key {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers mods;
    QString text;  // typed letter by letter instead of `key`
};

// "^P Return 'Al' Tab*3 Down": Ctrl+letter, a key by name, typed text, a key
// repeated.
std::vector<Key> keys_of(const std::string& walk)
{
    static const std::pair<const char*, Qt::Key> names[] = {
        {"Return", Qt::Key_Return}, {"Tab", Qt::Key_Tab},       {"Backtab", Qt::Key_Backtab},
        {"Down", Qt::Key_Down},     {"Up", Qt::Key_Up},         {"Space", Qt::Key_Space},
        {"Escape", Qt::Key_Escape}, {"Del", Qt::Key_Delete},    {"Right", Qt::Key_Right},
    };
    std::vector<Key> out;
    std::istringstream in(walk);
    std::string word;
    while (in >> word) {
        if (word.front() == '\'') {
            out.push_back({Qt::Key_unknown, {}, QString::fromStdString(word.substr(1, word.size() - 2))});
            continue;
        }
        if (word.front() == '^') {
            out.push_back({static_cast<Qt::Key>(Qt::Key_A + (word[1] - 'A')), Qt::ControlModifier, {}});
            continue;
        }
        int times = 1;
        if (const auto star = word.find('*'); star != std::string::npos) {
            times = std::stoi(word.substr(star + 1));
            word.resize(star);
        }
        Qt::Key key = Qt::Key_unknown;
        for (const auto& [name, k] : names)
            if (word == name)
                key = k;
        EXPECT_NE(key, Qt::Key_unknown) << word;
        for (int i = 0; i < times; ++i)
            out.push_back({key, {}, {}});
    }
    return out;
}

class KeyboardWalkTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        FakePrinter office("Office");
        office.caps_by_paper[{1750, 1150}] = testing::printable_mm(170.4, 110.07);
        printer.printers = {office};
        // The driver refuses every document.
        printer.fail(testing::FakeCall::start_doc, 1722);
        add_draft("A-1", "Alpha", 10);
        add_draft("B-2", "Beta", 20);
        add_draft("C-3", "Gamma", 30);
    }

    // Sends the keys one by one, each to whatever has the focus once the
    // previous one is handled, from inside the event loop so that the walk
    // goes on in the dialogs it opens. Dialogs still open at the end are
    // closed.
    void walk(const std::string& steps)
    {
        const std::vector<Key> keys = keys_of(steps);
        std::size_t next = 0;
        QEventLoop loop;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (next == keys.size()) {
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
                else
                    loop.quit();
                return;
            }
            QWidget* target = QApplication::focusWidget();
            if (!target)
                target = QApplication::activeModalWidget();
            if (!target)
                target = window.get();
            const Key& k = keys[next++];
            if (!k.text.isEmpty())
                QTest::keyClicks(target, k.text);
            else
                QTest::keyClick(target, k.key, k.mods);
        });
        tick.start(5);
        loop.exec();
    }

    FakePrintPlatform printer;
};

TEST_F(KeyboardWalkTest, WalksAfterARefusedPrintLeaveTheProgramRunning)
{
    struct Case {
        const char* lang;
        bool debug;
        bool real_boxes;  // the message boxes themselves take keys
        std::string walk;
    };
    // Print the selected draft, confirm the printer, and the driver refuses.
    const std::string refused = "Down ^P Return ";
    std::vector<Case> cases = {
        {"en", false, false, refused + "^F 'Al' Tab*3 Return Down Return"},
        {"fr", true, false, refused + "^F 'Al' Tab*3 Return Down Return"},
        {"en", false, true, refused + "Return ^F 'Al' Tab*3 Return Down Return"},
        {"fr", false, true, refused + "Return ^F 'e' Tab*3 Return Down Return Escape Return"},
    };
    // The same walk with every number of Tabs the window's focus chain can
    // take from the search field, in both languages and with the offset
    // controls.
    for (int tabs = 0; tabs <= 12; ++tabs)
        for (const bool debug : {false, true})
            cases.push_back({tabs % 2 ? "fr" : "en", debug, false,
                             refused + "^F 'a' Tab*" + std::to_string(tabs) + " Return Down Return Space Down Return"});
    for (int tabs = 0; tabs <= 12; ++tabs)
        cases.push_back({"en", false, true, refused + "Return ^F 'B' Backtab*" + std::to_string(tabs) +
                                                 " Return Down Return Space Return Escape"});

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + (c.debug ? " debug" : "") + (c.real_boxes ? " boxes" : "") + ": " + c.walk);
        stop();
        init_paths(dir.path());
        LANG = c.lang;
        DEBUG_MODE = c.debug;
        if (c.real_boxes)
            set_dialogs(nullptr);
        else
            set_dialogs(fake);
        fake->shown.clear();
        fake->yes_no_answers.clear();
        start();
        window->activateWindow();
        ui().drafts()->setFocus();
        process_events();

        walk(c.walk);

        ASSERT_TRUE(window->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        if (!c.real_boxes) {
            ASSERT_FALSE(fake->shown.empty());
            EXPECT_EQ(fake->shown[0].kind, "error") << "the refused print is told first";
        }
    }
    set_dialogs(fake);
}

}  // namespace
}  // namespace bank_draft
