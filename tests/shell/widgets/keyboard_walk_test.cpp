// Keyboard walks through the real window after a refused print, as a clerk
// types them: every key goes to the widget that has the focus, dialogs
// included. A walk passes when the program is still there at its end, with no
// dialog left open.
#include "app_paths.h"
#include "main_window_fixture.h"
#include "support/report_loads.h"

#include "records/widgets/drafts_tab.h"
#include "records/widgets/due_dates_tab.h"
#include "support/fake_print_platform.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace bank_draft {
namespace {

using testing::FakePrinter;
using testing::FakePrintPlatform;
using testing::MainWindowTest;

constexpr int DRAFTS_TAB = 0;
constexpr int DUE_DATES_TAB = 5;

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
        {"Return", Qt::Key_Return}, {"Tab", Qt::Key_Tab},     {"Backtab", Qt::Key_Backtab}, {"Down", Qt::Key_Down},
        {"Up", Qt::Key_Up},         {"Space", Qt::Key_Space}, {"Escape", Qt::Key_Escape},   {"Del", Qt::Key_Delete},
        {"Right", Qt::Key_Right},   {"Left", Qt::Key_Left},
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

// Plays keys to whatever has the focus, each from a timer of its own: a key
// that opens a modal dialog blocks its own timer until the dialog closes, and
// the next key must still reach that dialog. Once the keys are played, open
// dialogs are closed one by one. The walk never blocks: it is given a bounded
// number of steps and then ends whatever is still open.
class Walker {
public:
    Walker(QWidget* window, std::vector<Key> keys) : window_(window), keys_(std::move(keys)) {}

    // False when the walk had to be cut short.
    bool run()
    {
        schedule();
        loop_.exec();
        return !cut_;
    }

private:
    static constexpr int kSteps = 200;

    void schedule()
    {
        QTimer::singleShot(1, &loop_, [this] { step(); });
    }
    void step()
    {
        // A print runs on its worker: the walk goes on once its outcome has
        // been told, so that what it shows keeps its place in the walk.
        for (PrintCommand* print : window_ ? window_->findChildren<PrintCommand*>() : QList<PrintCommand*>())
            if (print->busy()) {
                schedule();
                return;
            }
        // So does a reload of the list, which its worker fills: a key meant
        // for a row must find that row there, however busy the machine.
        for (DraftsTab* drafts : window_ ? window_->findChildren<DraftsTab*>() : QList<DraftsTab*>())
            if (drafts->loading()) {
                schedule();
                return;
            }
        if (++steps_ > kSteps) {
            // Cut short: dialogs are ended without asking, one per step, since
            // the loop can only end once the dialogs' own loops have.
            cut_ = true;
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->done(QDialog::Rejected);
                else
                    modal->close();  // a register window, which its opener waits to see go
                schedule();
            } else {
                loop_.quit();
            }
            return;
        }
        if (next_ == keys_.size()) {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
                schedule();
            } else {
                loop_.quit();
            }
            return;
        }
        const Key k = keys_[next_++];
        // Scheduled first: the key may open a dialog and not come back
        // before that dialog closes.
        schedule();
        // The key goes where the window system sends it: to the open popup or
        // modal dialog, else to the main window, and there to its focus.
        QWidget* top = QApplication::activePopupWidget();
        if (!top)
            top = QApplication::activeModalWidget();
        if (!top)
            top = window_;
        if (!top)
            return;
        // The window system activates the window in front, which gives it
        // its focus; the offscreen platform may not have done so yet.
        if (QApplication::activeWindow() != top->window()) {
            top->activateWindow();
            QCoreApplication::processEvents();
        }
        QPointer<QWidget> target = top->focusWidget() ? top->focusWidget() : top;
        if (!k.text.isEmpty())
            QTest::keyClicks(target, k.text);
        else
            QTest::keyClick(target, k.key, k.mods);
    }

    QPointer<QWidget> window_;
    std::vector<Key> keys_;
    std::size_t next_ = 0;
    int steps_ = 0;
    bool cut_ = false;
    QEventLoop loop_;
};

class KeyboardWalkTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        FakePrinter office("Office");
        office.sheet_by_paper[{1750, 1150}] = testing::printable_mm(170.4, 110.07);
        // The printer refuses every job.
        office.job = {PrintResult::Kind::failed, JobState::printed, testing::failure(1722, "refused")};
        printer.printers_table = {office};
    }

    DueDatesTab* due_tab() const { return ui().get<DueDatesTab>("due_dates_tab"); }

    FakePrintPlatform printer;
    std::int64_t first = 0;
};

TEST_F(KeyboardWalkTest, WalksAfterARefusedPrintLeaveTheProgramRunning)
{
    struct Case {
        const char* lang;
        bool debug;
        bool real_boxes;  // the message boxes themselves take keys
        int tab;
        std::string walk;
    };
    // Print the selected draft, confirm the printer, and the driver refuses;
    // a real box is closed with Return.
    const auto refused = [](bool real_boxes) { return std::string("^P Return ") + (real_boxes ? "Return " : ""); };
    std::vector<Case> cases;
    for (const char* lang : {"en", "fr"})
        for (const bool debug : {false, true})
            for (const bool real_boxes : {false, true})
                for (const int tab : {DRAFTS_TAB, DUE_DATES_TAB})
                    cases.push_back({lang, debug, real_boxes, tab,
                                     refused(real_boxes) + "^F 'Al' Tab*3 Return Down Return Escape Return"});
    // Every place the focus chain can reach from the search field, forwards
    // and backwards, then the keys that open, move and confirm there.
    for (int tabs = 0; tabs <= 12; ++tabs)
        for (const bool debug : {false, true}) {
            const int tab = tabs % 2 ? DUE_DATES_TAB : DRAFTS_TAB;
            cases.push_back({tabs % 2 ? "fr" : "en", debug, false, tab,
                             refused(false) + "^F 'a' Tab*" + std::to_string(tabs) +
                                 " Return Down Return Space Down Return Escape"});
            cases.push_back(
                {tabs % 2 ? "en" : "fr", debug, true, tab,
                 refused(true) + "^F 'B' Backtab*" + std::to_string(tabs) + " Return Down Return Space Return Escape"});
        }
    // A refused print from the due-dates tab, then its own keys: fold,
    // unfold, open, delete.
    cases.push_back({"en", false, false, DUE_DATES_TAB, "^P Return Left Right Down Return Escape Del Return"});
    cases.push_back({"fr", true, true, DUE_DATES_TAB, "^P Return Return Up Space Space Down Down Return Return Del"});
    // Into the payee register from the draft dialog and back: edit a payee,
    // add one, delete one, close each window with Escape, then save.
    for (const bool real_boxes : {false, true})
        for (const int tab : {DRAFTS_TAB, DUE_DATES_TAB})
            cases.push_back({real_boxes ? "fr" : "en", tab == DUE_DATES_TAB, real_boxes, tab,
                             refused(real_boxes) + "Return Tab Space Down Return 'x' Return " +
                                 (real_boxes ? "" : "Escape ") + "^N Escape Del Return Escape Down Return"});

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + (c.debug ? " debug" : "") + (c.real_boxes ? " boxes" : "") + " tab " +
                     std::to_string(c.tab) + ": " + c.walk);
        // Each walk starts afresh: walks delete and change drafts, and
        // switch and save the language.
        stop();
        init_paths(dir.path());
        reset_settings();
        for (const std::string& file : {DB_PATH, DB_PATH + "-journal", DB_PATH + "-wal", DB_PATH + "-shm", CONFIG_PATH})
            std::filesystem::remove(file);
        first = add_draft("A-1", "Alpha", 10);
        add_draft("B-2", "Beta", 20);
        add_draft("C-3", "Gamma", 30);
        apply_language(c.lang);
        DEBUG_MODE = c.debug;
        if (c.real_boxes)
            set_dialogs(nullptr);
        else
            set_dialogs(fake);
        fake->shown.clear();
        fake->yes_no_answers.clear();
        start();
        window->activateWindow();
        // The first draft selected on the tab in front, the focus in its list.
        ui().notebook()->setCurrentIndex(c.tab);
        ASSERT_TRUE(testing::wait_for_reports(window.get()));
        if (c.tab == DUE_DATES_TAB) {
            ASSERT_TRUE(due_tab()->select_id(first));
            ui().get("due_dates_table")->setFocus();
        } else {
            ASSERT_TRUE(ui().drafts()->select_id(first));
            ui().drafts()->setFocus();
        }
        process_events();

        Walker walker(window.get(), keys_of(c.walk));
        EXPECT_TRUE(walker.run()) << "the walk did not end by itself";

        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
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
