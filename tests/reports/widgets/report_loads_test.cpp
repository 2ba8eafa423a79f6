// The totals, charts and due-dates tabs read the register on a worker: the
// window answers while a query waits, only the newest load is shown, the
// loading line comes and goes, and a failure is still told.
#include "app_paths.h"
#include "records/widgets/due_dates_tab.h"
#include "reports/widgets/chart_canvas.h"
#include "reports/widgets/charts_tab.h"
#include "reports/widgets/totals_table.h"
#include "support/fake_dialogs.h"
#include "support/fixed_clock.h"
#include "translations.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"

#include "../report_db.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace bank_draft::testing {
namespace {

// One tab as the tests drive it: how to make it, load it, and read what it shows.
struct Tab {
    const char* name;
    std::function<QWidget*(QWidget* holder)> make;  // the tab, laid out in `holder`
    std::function<void(QWidget*)> load;
    std::function<bool(QWidget*)> loading;
    std::function<QString(QWidget*)> shown;  // every text it shows, joined
    const char* note;                          // the loading line's object name
    const char* marker;                        // how the draft added by a test shows
};

QString model_texts(const QAbstractItemModel* m)
{
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            out << m->index(r, c).data().toString();
    return out.join('|');
}

const Tab TABS[] = {
    {"totals",
     [](QWidget* holder) {
         auto* table = new TotalsTable(TotalsKind::monthly);
         holder->layout()->addWidget(table->make_page());
         return static_cast<QWidget*>(table);
     },
     [](QWidget* w) { static_cast<TotalsTable*>(w)->load(); },
     [](QWidget* w) { return static_cast<TotalsTable*>(w)->loading(); },
     [](QWidget* w) { return model_texts(static_cast<TotalsTable*>(w)->model()); }, "totals_monthly_loading",
     "777.000"},
    {"charts",
     [](QWidget* holder) {
         auto* charts = new ChartsTab;
         holder->layout()->addWidget(charts);
         return static_cast<QWidget*>(charts);
     },
     [](QWidget* w) { static_cast<ChartsTab*>(w)->draw(); },
     [](QWidget* w) { return static_cast<ChartsTab*>(w)->loading(); },
     [](QWidget* w) {
         QStringList out;
         for (const auto& item : w->findChild<ChartCanvas*>("chart_canvas")->drawing().items)
             if (const auto* text = std::get_if<TextItem>(&item))
                 out << qs(text->text);
         return out.join('|');
     },
     "chart_loading", "1,027.50"},  // January: 250.50 and 777
    {"due dates",
     [](QWidget* holder) {
         auto* due = new DueDatesTab;
         holder->layout()->addWidget(due);
         return static_cast<QWidget*>(due);
     },
     [](QWidget* w) { static_cast<DueDatesTab*>(w)->load(); },
     [](QWidget* w) { return static_cast<DueDatesTab*>(w)->loading(); },
     [](QWidget* w) { return model_texts(w->findChild<QTableView*>("due_dates_table")->model()); },
     "due_dates_loading", "21/01/2030"},
};

class ReportLoadsTest : public ReportDbTest {
protected:
    void SetUp() override
    {
        ReportDbTest::SetUp();
        fake = install_fake_dialogs();
        clock = install_fixed_clock(2024, 1, 15, 9, 30, 5);
        const auto acme = add_payee("Acme");
        add_draft(txt("10/03/2024"), num(1500), id(acme), txt("Active"));
        add_draft(txt("20/01/2024"), num(250.5), id(acme), txt("Active"));
        fresh();
    }
    // A new window to hold the next tab, and the register as SetUp left it.
    void fresh()
    {
        holder = std::make_unique<QWidget>();
        new QVBoxLayout(holder.get());
        holder->resize(900, 420);
        fake->shown.clear();
        Connection(DB_PATH).execute("DELETE FROM drafts WHERE due_date = '21/01/2030'");
    }
    void TearDown() override
    {
        holder.reset();
        set_dialogs(nullptr);
        ReportDbTest::TearDown();
    }

    // A draft no tab showed before, in a month and on a day of its own.
    void add_marker() { add_draft(txt("21/01/2030"), num(777), {}, txt("Active")); }

    static bool wait_loaded(const Tab& tab, QWidget* w)
    {
        const bool done = QTest::qWaitFor([&] { return !tab.loading(w); }, 10000);
        QApplication::processEvents();
        return done;
    }
    QLabel* note(const Tab& tab) const { return holder->findChild<QLabel*>(tab.note); }

    std::shared_ptr<FakeDialogs> fake;
    std::shared_ptr<FixedClock> clock;
    std::unique_ptr<QWidget> holder;
};

TEST_P(ReportLoadsTest, OnlyTheNewestLoadIsShown)
{
    for (const Tab& tab : TABS) {
        SCOPED_TRACE(tab.name);
        fresh();
        QWidget* w = tab.make(holder.get());
        holder->show();
        QSignalSpy shown(w, SIGNAL(loaded()));
        tab.load(w);  // reads the register without the marker, or with it
        add_marker();
        tab.load(w);  // certainly with it
        ASSERT_TRUE(wait_loaded(tab, w));
        QTest::qWait(50);  // a late delivery of the first would come by now
        EXPECT_EQ(shown.count(), 1) << "the first load is never shown";
        EXPECT_TRUE(tab.shown(w).contains(tab.marker)) << ss(tab.shown(w));
        EXPECT_TRUE(fake->shown.empty());
    }
}

// Another program holds the register: the query waits on its worker, the
// window goes on (a timer fires), the loading line shows over what was
// shown before, and once the register is free the new rows replace both.
TEST_P(ReportLoadsTest, AWaitingQueryLeavesTheWindowAnsweringWithALoadingLine)
{
    for (const Tab& tab : TABS) {
        SCOPED_TRACE(tab.name);
        fresh();
        QWidget* w = tab.make(holder.get());
        holder->show();
        tab.load(w);
        ASSERT_TRUE(wait_loaded(tab, w));
        ASSERT_TRUE(note(tab));
        EXPECT_FALSE(note(tab)->isVisible());
        const QString before = tab.shown(w);

        add_marker();
        Connection locker(DB_PATH);
        hold_register(locker);
        tab.load(w);
        bool fired = false;
        QTimer::singleShot(30, [&] { fired = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return fired; }, 2000)) << "the GUI thread was held";
        EXPECT_TRUE(tab.loading(w));
        EXPECT_TRUE(note(tab)->isVisible());
        EXPECT_EQ(note(tab)->text(), qs(t("report_loading")));
        EXPECT_EQ(tab.shown(w), before) << "the rows stay until the new ones come";

        locker.execute("COMMIT");
        ASSERT_TRUE(wait_loaded(tab, w));
        EXPECT_FALSE(note(tab)->isVisible());
        EXPECT_TRUE(tab.shown(w).contains(tab.marker)) << ss(tab.shown(w));
        EXPECT_TRUE(fake->shown.empty());
    }
}

TEST_P(ReportLoadsTest, AFailedQueryIsToldAndLeavesWhatWasShown)
{
    for (const Tab& tab : TABS) {
        SCOPED_TRACE(tab.name);
        fresh();
        QWidget* w = tab.make(holder.get());
        holder->show();
        tab.load(w);
        ASSERT_TRUE(wait_loaded(tab, w));
        const QString before = tab.shown(w);
        Connection(DB_PATH).execute("ALTER TABLE drafts RENAME TO drafts_elsewhere");
        tab.load(w);
        ASSERT_TRUE(wait_loaded(tab, w));
        ASSERT_EQ(fake->shown.size(), 1u);
        EXPECT_EQ(fake->shown[0].kind, "error");
        EXPECT_EQ(fake->shown[0].title, qs(t("err_title")));
        EXPECT_TRUE(fake->shown[0].text.contains("drafts")) << ss(fake->shown[0].text);
        EXPECT_FALSE(note(tab)->isVisible());
        if (std::string(tab.name) == "totals") {
            EXPECT_EQ(tab.shown(w), before);
        }
        Connection(DB_PATH).execute("ALTER TABLE drafts_elsewhere RENAME TO drafts");
    }
}

// A language switch relabels a loading line that is showing.
TEST_P(ReportLoadsTest, TheLoadingLineFollowsTheLanguage)
{
    auto* table = static_cast<TotalsTable*>(TABS[0].make(holder.get()));
    holder->show();
    Connection locker(DB_PATH);
    hold_register(locker);
    table->load();
    apply_language("fr");
    table->relabel();
    EXPECT_EQ(note(TABS[0])->text(), "Chargement...");
    locker.execute("COMMIT");
    EXPECT_TRUE(wait_loaded(TABS[0], table));
    apply_language("en");
}

VELMORA_REPORTS_ON_BOTH_STORES(ReportLoadsTest);

}  // namespace
}  // namespace bank_draft::testing
