// Which draft a command acts on: the one selected on the tab in front of the
// user, never one highlighted on a hidden tab.
#include "main_window_fixture.h"
#include "support/report_loads.h"

#include "records/widgets/draft_dialog.h"
#include "records/widgets/draft_list.h"
#include "records/widgets/due_dates_tab.h"
#include "support/fake_print_platform.h"

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

namespace bank_draft {
namespace {

using testing::FakePrintPlatform;
using testing::MainWindowTest;

constexpr int kDraftsTab = 0;
constexpr int kChartsTab = 4;
constexpr int kDueDatesTab = 5;

class ShownSelectionTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        apply_language("en");
        alpha = add_draft("A-1", "Alpha", 10);
        beta = add_draft("B-2", "Beta", 20);
        start();
    }
    DueDatesTab* due_tab() const { return ui().get<DueDatesTab>("due_dates_tab"); }
    bool listed(std::int64_t id) const { return ui().drafts()->row_of(id).has_value(); }
    // Shows `tab` with `in_list` selected in the drafts list and `in_due`
    // on the due-dates tab (showing that tab loads it afresh, so it comes
    // last).
    void arrange(int tab, std::optional<std::int64_t> in_list, std::optional<std::int64_t> in_due)
    {
        ui().notebook()->setCurrentIndex(kDraftsTab);
        ASSERT_TRUE(testing::wait_for_reports(window.get()));
        ui().drafts()->clearSelection();
        if (in_list) {
            ASSERT_TRUE(ui().drafts()->select_id(*in_list));
        }
        ui().notebook()->setCurrentIndex(kDueDatesTab);
        ASSERT_TRUE(testing::wait_for_reports(window.get()));
        if (in_due) {
            ASSERT_TRUE(due_tab()->select_id(*in_due));
        }
        ui().notebook()->setCurrentIndex(tab);
        ASSERT_TRUE(testing::wait_for_reports(window.get()));
    }
    // The draft of the draft dialog the next command opens; the dialog is
    // closed unsaved.
    std::optional<std::int64_t> dialog_draft(const std::function<void()>& command)
    {
        std::optional<std::int64_t> seen;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<DraftDialog*>(QApplication::activeModalWidget())) {
                poll.stop();
                seen = dialog->draft_id();
                dialog->reject();
            }
        });
        poll.start(10);
        command();
        process_events();
        return seen;
    }
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(ui().notebook()->currentWidget(), static_cast<Qt::Key>(key), mods);
        process_events();
    }

    FakePrintPlatform printer;  // no printers: a print that gets that far says so
    std::int64_t alpha = 0, beta = 0;
};

TEST_F(ShownSelectionTest, EveryDraftCommandTakesTheSelectionOfTheShownTab)
{
    struct Case {
        const char* what;
        int tab;
        bool due_selected;  // beta selected on the due-dates tab (alpha always in the list)
        bool acts_on_beta;  // else on alpha, or on nothing when `nothing` is set
        bool nothing;
    };
    const Case cases[] = {
        {"drafts tab", kDraftsTab, true, false, false},
        {"due-dates tab with a row", kDueDatesTab, true, true, false},
        {"due-dates tab without a row", kDueDatesTab, false, false, true},
        {"charts tab", kChartsTab, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int64_t target = c.acts_on_beta ? beta : alpha;

        // Edit, by its key.
        arrange(c.tab, alpha, c.due_selected ? std::optional(beta) : std::nullopt);
        fake->shown.clear();
        const std::optional<std::int64_t> edited = dialog_draft([&] { press(Qt::Key_E, Qt::ControlModifier); });
        if (c.nothing) {
            EXPECT_EQ(edited, std::nullopt);
            ASSERT_EQ(fake->shown.size(), 1u);
            EXPECT_EQ(fake->shown[0].text, qs(t("warn_select_edit")));
        } else {
            EXPECT_EQ(edited, target);
        }

        // Print, by its key: a selected draft gets as far as the printers.
        arrange(c.tab, alpha, c.due_selected ? std::optional(beta) : std::nullopt);
        fake->shown.clear();
        press(Qt::Key_P, Qt::ControlModifier);
        ASSERT_EQ(fake->shown.size(), 1u);
        EXPECT_EQ(fake->shown[0].text, qs(t(c.nothing ? "warn_select_print" : "print_no_printers")));

        // Delete, by its key, answered no: the question names the draft.
        arrange(c.tab, alpha, c.due_selected ? std::optional(beta) : std::nullopt);
        fake->shown.clear();
        fake->yes_no_answers = {false};
        press(Qt::Key_Delete);
        ASSERT_EQ(fake->shown.size(), 1u);
        if (c.nothing) {
            EXPECT_EQ(fake->shown[0].kind, "warning");
            EXPECT_EQ(fake->shown[0].text, qs(t("warn_select_delete")));
        } else {
            EXPECT_EQ(fake->shown[0].kind, "question");
            EXPECT_EQ(fake->shown[0].text, c.acts_on_beta ? QStringLiteral("Delete draft B-2, Beta, 20.000 TND?")
                                                          : QStringLiteral("Delete draft A-1, Alpha, 10.000 TND?"));
        }
        EXPECT_TRUE(listed(alpha) && listed(beta)) << "nothing deleted on No";
    }
}

TEST_F(ShownSelectionTest, DeletingOnTheDueDatesTabRemovesItsDraftAndKeepsTheListsSelection)
{
    arrange(kDueDatesTab, alpha, beta);
    fake->yes_no_answers = {true};
    ui().button("btn_delete")->click();
    ui().wait_for_list();
    ASSERT_TRUE(testing::wait_for_reports(window.get()));
    EXPECT_FALSE(listed(beta));
    EXPECT_TRUE(listed(alpha));
    EXPECT_EQ(ui().drafts()->selected_id(), alpha) << "the list's own selection stays";
    EXPECT_EQ(due_tab()->selected_id(), std::nullopt);
}

TEST_F(ShownSelectionTest, ReturnInTheListOpensTheSelectedDraft)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ui().drafts()->setFocus();
    for (const std::int64_t id : {alpha, beta}) {
        ASSERT_TRUE(ui().drafts()->select_id(id));
        for (const int key : {Qt::Key_Return, Qt::Key_Enter})
            EXPECT_EQ(dialog_draft([&] { QTest::keyClick(ui().drafts(), static_cast<Qt::Key>(key)); }), id);
    }
    ui().drafts()->clearSelection();
    fake->shown.clear();
    EXPECT_EQ(dialog_draft([&] { QTest::keyClick(ui().drafts(), Qt::Key_Return); }), std::nullopt);
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].text, qs(t("warn_select_edit")));
}

}  // namespace
}  // namespace bank_draft
