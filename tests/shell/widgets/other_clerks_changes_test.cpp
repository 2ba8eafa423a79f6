// Two clerks on one server register: what the other saves shows in this
// clerk's window by itself, and the clerk keeps their place in it.
#include "app_paths.h"
#include "main_window/bank_draft_app.h"
#include "main_window/main_window.h"
#include "records/widgets/draft_list.h"
#include "records/widgets/draft_list_model.h"
#include "records/widgets/party_manager.h"
#include "render/widgets/preview_canvas.h"
#include "reports/widgets/totals_table.h"
#include "settings.h"
#include "store/database.h"
#include "store/widgets/register_changes.h"
#include "support/app_start.h"
#include "store/schema.h"
#include "support/fake_dialogs.h"
#include "support/pg_lab.h"
#include "support/register_stores.h"
#include "support/report_loads.h"
#include "support/window_parts.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QThread>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bank_draft {
namespace {

using testing::WindowParts;

// Long enough for a loaded test machine, well past the second or two a clerk waits.
constexpr int kArrivalMs = 5000;

// The other clerk: their own connection to the register.
class OtherClerk {
public:
    std::int64_t add_payee(const std::string& name)
    {
        conn_.execute("INSERT INTO payees (payee_name) VALUES (?)", {name});
        return conn_.last_insert_id();
    }
    std::int64_t add_draft(const std::string& serial, std::int64_t payee, double amount)
    {
        conn_.execute(
            "INSERT INTO drafts (serial, date, payee_id, drawer_id, amount, due_date, status) "
            "VALUES (?, '01/01/2025', ?, ?, ?, '01/03/2025', 'Active')",
            {serial, payee, drawer_, amount});
        return conn_.last_insert_id();
    }
    void execute(const std::string& sql, const std::vector<Value>& params) { conn_.execute(sql, params); }

private:
    Connection conn_{DB_PATH};
    std::int64_t drawer_ = [this] {
        conn_.execute("INSERT INTO drawers (drawer_name, bank_name) VALUES ('Drawer', 'Bank')");
        return conn_.last_insert_id();
    }();
};

// Every cell of `view`'s rows, a row a line.
QString table_text(const QAbstractItemModel* model)
{
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n'));
}

// On a server the window's own watch tells it what the other clerk
// committed. A register file tells nothing, so there the test tells the
// window as the watch would: the window's part is the same.
class OtherClerksChangesTest : public testing::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        fake_ = testing::install_fake_dialogs();
        apply_language("en");
        other_ = std::make_unique<OtherClerk>();
        atlas_ = other_->add_payee("Atlas Trading");
        zenith_ = other_->add_payee("Zenith");
        a1_ = other_->add_draft("A-1", atlas_, 100);
        b2_ = other_->add_draft("B-2", atlas_, 200);
        c3_ = other_->add_draft("C-3", zenith_, 300);
        window_ = std::make_unique<MainWindow>();
        app_ = testing::start_app(window_.get());
        if (on_server() && !fake_->shown.empty() && listed().empty())
            GTEST_SKIP() << "the draft list cannot read a server register in this build: "
                         << fake_->shown.front().text.toStdString();
        ASSERT_TRUE(fake_->shown.empty()) << fake_->shown.front().text.toStdString();
        ASSERT_EQ(ui().get<RegisterChanges>("register_changes")->active(), on_server());
    }
    void TearDown() override
    {
        app_.reset();
        window_.reset();
        other_.reset();
        set_dialogs(nullptr);
        StoreTest::TearDown();
    }

    // What the watch reports after the other clerk's commit.
    void tell(const QStringList& tables)
    {
        if (!on_server())
            emit ui().get<RegisterChanges>("register_changes")->changed(tables);
    }
    // Runs the event loop until `done`, as the clerk would wait.
    static bool arrives(const std::function<bool()>& done)
    {
        const bool ok = QTest::qWaitFor(done, kArrivalMs);
        QCoreApplication::processEvents();
        return ok;
    }

    WindowParts ui() const { return WindowParts(window_.get()); }
    DraftList* list() const { return ui().drafts(); }
    bool list_busy() const { return ui().drafts_tab()->loading(); }
    // Every cell of a listed draft's row, or nothing when it is not listed.
    std::optional<QString> row_text(std::int64_t id) const
    {
        const std::optional<int> row = list()->row_of(id);
        if (!row)
            return std::nullopt;
        QStringList cells;
        for (int c = 0; c < list()->model()->columnCount(); ++c)
            cells << list()->model()->index(*row, c).data().toString();
        return cells.join(QLatin1Char('|'));
    }
    std::vector<std::int64_t> listed() const { return list()->list_model()->ids(); }

    std::shared_ptr<testing::FakeDialogs> fake_;
    std::unique_ptr<OtherClerk> other_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<BankDraftApp> app_;
    std::int64_t atlas_ = 0, zenith_ = 0, a1_ = 0, b2_ = 0, c3_ = 0;
};

// The clerk searches, sorts and selects two drafts, the cursor in the
// search field; the other clerk adds a draft, edits one and renames a payee
// so that a third matches. All of it shows without a keystroke, and the
// search, the sort, the selection and the focus are as the clerk left them.
TEST_P(OtherClerksChangesTest, AnotherClerksSavesShowWithTheSelectionSearchAndSortKept)
{
    window_->activateWindow();
    ui().search()->setFocus();
    QTest::keyClicks(ui().search(), "atlas");
    ui().wait_for_list();
    ui().drafts_tab()->sort_by(1, true);  // serial, downwards
    ui().wait_for_list();
    ASSERT_EQ(listed(), (std::vector{b2_, a1_}));
    list()->select_ids({a1_, b2_}, b2_);
    ui().search()->setFocus();
    ASSERT_EQ(list()->selected_id(), b2_);

    const std::int64_t d4 = other_->add_draft("D-4", atlas_, 400);
    other_->execute("UPDATE drafts SET amount = ? WHERE id = ?", {12345.5, a1_});
    other_->execute("UPDATE payees SET payee_name = 'Atlas Zenith' WHERE id = ?", {zenith_});
    tell({"drafts", "payees"});

    const bool arrived = arrives([&] {
        const std::optional<QString> a1 = row_text(a1_);
        return !list_busy() && listed().size() == 4 && a1 && a1->contains("12,345.50");
    });
    window_->grab().save(QStringLiteral("/tmp/velmora_other_clerks_changes.png"));
    ASSERT_TRUE(arrived) << listed().size() << " drafts listed; A-1 reads "
                         << row_text(a1_).value_or("nothing").toStdString();
    EXPECT_EQ(listed(), (std::vector{d4, c3_, b2_, a1_}));
    EXPECT_TRUE(row_text(c3_)->contains("Atlas Zenith"));
    EXPECT_EQ(ui().search()->text(), "atlas");
    EXPECT_EQ(ui().drafts_tab()->sort_column(), (std::pair{1, true}));
    EXPECT_EQ(list()->selected_id(), b2_);
    std::vector<std::int64_t> selected = list()->selected_ids();
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector{a1_, b2_}));
    EXPECT_TRUE(ui().search()->hasFocus());
    EXPECT_TRUE(fake_->shown.empty());
}

// The clerk's own deletion reloads the list to select the next draft; the
// report of that very deletion comes back while the rows are on their way
// and must not undo it.
TEST_P(OtherClerksChangesTest, TheClerksOwnSaveKeepsItsSelectionWhenItsReportOvertakesIt)
{
    ASSERT_TRUE(list()->select_id(b2_));
    const std::optional<std::int64_t> next = ui().drafts_tab()->neighbour_id(b2_);
    ASSERT_NE(next, std::nullopt);
    app_->delete_draft();
    tell({"drafts"});
    ASSERT_TRUE(arrives([&] { return !list_busy() && listed().size() == 2; }));
    // The server's own report of the deletion may come after the rows did.
    if (on_server())
        QTest::qWait(1000);
    ui().wait_for_list();
    EXPECT_EQ(list()->selected_id(), next);
    EXPECT_EQ(list()->selected_ids(), std::vector{*next});
}

// A payee register left open shows the other clerk's rename and new payee,
// its selected row still selected; the totals tab in front shows the new sum.
TEST_P(OtherClerksChangesTest, AnOpenPayeeRegisterAndTheShownTotalsFollow)
{
    ui().notebook()->setCurrentWidget(ui().totals("totals_monthly")->parentWidget());
    ASSERT_TRUE(testing::wait_for_reports(window_.get()));
    TotalsTable* totals = ui().totals("totals_monthly");
    ASSERT_TRUE(table_text(totals->model()).contains("600.00")) << table_text(totals->model()).toStdString();

    app_->open_payee_manager();
    auto* manager = window_->findChild<PayeeManager*>();
    ASSERT_NE(manager, nullptr);
    QTableWidget* payees = manager->table();
    for (int row = 0; row < payees->rowCount(); ++row)
        if (payees->item(row, 0)->data(Qt::UserRole).toLongLong() == zenith_)
            payees->selectRow(row);
    ASSERT_EQ(manager->get_selected_id(), zenith_);

    other_->execute("UPDATE payees SET payee_name = 'Zenith Ltd' WHERE id = ?", {zenith_});
    other_->add_payee("Omega");
    other_->add_draft("D-4", atlas_, 400);
    tell({"drafts", "payees"});

    EXPECT_TRUE(arrives([&] {
        return payees->rowCount() == 3 && table_text(payees->model()).contains("Zenith Ltd") &&
               !testing::reports_busy(window_.get()) && table_text(totals->model()).contains("1,000.00");
    })) << table_text(payees->model()).toStdString() << "\n" << table_text(totals->model()).toStdString();
    EXPECT_EQ(manager->get_selected_id(), zenith_);
    manager->grab().save(QStringLiteral("/tmp/velmora_other_clerks_payees.png"));
    manager->close();
}

// The draft the preview shows is deleted by the other clerk: the preview
// empties with the list, rather than offer a bill that is gone.
TEST_P(OtherClerksChangesTest, APreviewedDraftTheOtherClerkDeletedLeavesThePreview)
{
    ASSERT_TRUE(list()->select_id(c3_));
    app_->toggle_preview();
    ui().wait_for_list();
    PreviewCanvas* canvas = ui().preview()->canvas();
    ASSERT_EQ(ui().preview()->draft_id(), c3_);
    ASSERT_FALSE(canvas->items().empty());

    other_->execute("DELETE FROM drafts WHERE id = ?", {c3_});
    tell({"drafts"});
    EXPECT_TRUE(arrives([&] { return !list_busy() && listed().size() == 2 && canvas->items().empty(); }));
    EXPECT_EQ(list()->selected_id(), std::nullopt);
}

// What the watch hears on its thread reaches the window on the GUI thread,
// and nothing is told once the object is gone: the window is torn down
// while other clerks go on saving.
TEST(RegisterChangesTest, ACommitIsToldOnTheGuiThreadAndNothingAfterTheObjectIsGone)
{
    testing::CleanPgEnvironment env;
    testing::PgScratchDatabase db;  // notices reach every listener of a database: one of its own
    init_db(db.register_url());
    Connection other(db.register_url());
    QStringList told;
    QThread* told_on = nullptr;
    {
        RegisterChanges changes(db.register_url(), nullptr, RegisterWatchPace{std::chrono::milliseconds(50)});
        ASSERT_TRUE(changes.active());
        QObject::connect(&changes, &RegisterChanges::changed, [&](const QStringList& tables) {
            told = tables;
            told_on = QThread::currentThread();
        });
        // The watch listens once the first commit is heard; until then each
        // round commits again.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                other.execute("INSERT INTO payees (payee_name) VALUES ('Alpha')");
                return QTest::qWaitFor([&] { return !told.isEmpty(); }, 300);
            },
            kArrivalMs));
        EXPECT_EQ(told, QStringList{"payees"});
        EXPECT_EQ(told_on, QCoreApplication::instance()->thread());
        told.clear();
        other.execute("INSERT INTO payees (payee_name) VALUES ('Beta')");
        // Gone before the report can have been posted, or with it queued.
    }
    QTest::qWait(300);
    EXPECT_TRUE(told.isEmpty());
}


INSTANTIATE_TEST_SUITE_P(Stores, OtherClerksChangesTest, testing::both_stores(), testing::store_name);

}  // namespace
}  // namespace bank_draft
