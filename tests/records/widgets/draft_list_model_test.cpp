#include "app_paths.h"
#include "query_cancel.h"
#include "records/draft_list_query.h"
#include "records/widgets/draft_list.h"
#include "records/widgets/draft_list_model.h"
#include "records/widgets/drafts_tab.h"
#include "settings.h"
#include "store/database.h"
#include "support/temp_app_dir.h"
#include "support/window_parts.h"
#include "translations.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

namespace bank_draft {
namespace {

using testing::WindowParts;

constexpr int kWindow = DraftListModel::kWindowRows;
static_assert(DraftListModel::kKeptWindows < 10, "the window tests read ten windows to push one out");

// ---- The model alone, its windows read from a stand-in ----------------------

// Answers a window with one row per id asked, the serial "S<id>", and keeps
// what it was asked.
struct FakeRegister {
    std::vector<std::vector<std::int64_t>> asked;
    bool fail = false;
    DraftListModel::WindowFetch fetch()
    {
        return [this](std::span<const std::int64_t> ids) {
            asked.emplace_back(ids.begin(), ids.end());
            if (fail)
                throw std::runtime_error("disk gone");
            DraftListRows rows;
            for (std::int64_t id : ids) {
                rows.begin_row(id, 0, std::nullopt, std::nullopt);
                for (const char* text : {"", "01/01/2025", "", "", "", "Active"})
                    rows.add_text(*text ? std::string(text) : "S" + std::to_string(id));
            }
            return rows;
        };
    }
};

std::vector<std::int64_t> ids_down_from(std::int64_t n)
{
    std::vector<std::int64_t> ids(static_cast<std::size_t>(n));
    std::iota(ids.rbegin(), ids.rend(), 1);
    return ids;
}

QString serial_at(const DraftListModel& m, int row) { return m.index(row, 1).data().toString(); }

// The model keeps a few windows whatever the list's length: one read far
// away pushes out the least recently shown, which is read again when it
// comes back into view.
TEST(DraftListModelWindows, KeepsAFewWindowsAndReadsOnlyTheIdsOfEach)
{
    FakeRegister reg;
    DraftListModel m;
    m.set_fetch(reg.fetch());
    m.set_ids(ids_down_from(40 * kWindow));

    auto middle_of = [](int window) { return window * kWindow + kWindow / 2; };
    for (int w = 0; w < 10; ++w)
        EXPECT_EQ(serial_at(m, middle_of(w)), QString("S%1").arg(40 * kWindow - middle_of(w)));
    ASSERT_EQ(reg.asked.size(), 10u);
    for (const auto& ids : reg.asked)
        EXPECT_EQ(ids.size(), static_cast<std::size_t>(kWindow));
    EXPECT_EQ(reg.asked[3].front(), 40 * kWindow - 3 * kWindow) << "the window's own ids";

    serial_at(m, middle_of(9));
    EXPECT_EQ(reg.asked.size(), 10u) << "a kept window is not read again";
    serial_at(m, middle_of(0));
    EXPECT_EQ(reg.asked.size(), 11u) << "the first window was let go";
}

// A row close to its window's edge brings in the neighbour the view is
// about to scroll into, so scrolling on does not wait on a read.
TEST(DraftListModelWindows, ARowNearTheEdgeReadsTheNextWindowToo)
{
    FakeRegister reg;
    DraftListModel m;
    m.set_fetch(reg.fetch());
    m.set_ids(ids_down_from(3 * kWindow));
    serial_at(m, kWindow - 1);
    ASSERT_EQ(reg.asked.size(), 2u);
    serial_at(m, kWindow);
    EXPECT_EQ(reg.asked.size(), 2u);
    serial_at(m, 3 * kWindow - 1);  // the last row has no next window
    EXPECT_EQ(reg.asked.size(), 3u);
}

// A first screen shorter than a window, then the rest: the rows added are
// read, not shown empty from the short window read before.
TEST(DraftListModelWindows, RowsAddedAfterTheFirstScreenAreRead)
{
    FakeRegister reg;
    DraftListModel m;
    m.set_fetch(reg.fetch());
    const std::vector<std::int64_t> all = ids_down_from(300);
    m.set_ids({all.begin(), all.begin() + 5});
    EXPECT_EQ(serial_at(m, 4), "S296");
    m.append_ids(std::span(all).subspan(5));
    EXPECT_EQ(m.rowCount(), 300);
    EXPECT_EQ(serial_at(m, 5), "S295");
    EXPECT_EQ(serial_at(m, 299), "S1");
}

// A window that cannot be read shows empty rows rather than failing the
// paint; the next reload reads it again.
TEST(DraftListModelWindows, AnUnreadableWindowShowsEmptyUntilTheNextReload)
{
    FakeRegister reg;
    reg.fail = true;
    DraftListModel m;
    m.set_fetch(reg.fetch());
    m.set_ids({7, 6});
    EXPECT_EQ(m.index(0, 0).data().toString(), QString());
    EXPECT_EQ(serial_at(m, 1), QString());
    EXPECT_EQ(reg.asked.size(), 1u) << "not read again at every paint";
    reg.fail = false;
    m.set_ids({7, 6});
    EXPECT_EQ(m.index(0, 0).data().toString(), "7");
    EXPECT_EQ(serial_at(m, 1), "S6");
}

// A view asks for the rows it paints, not the list's length.
TEST(DraftListModelWindows, AViewReadsTheWindowsItShowsAsItScrolls)
{
    FakeRegister reg;
    DraftList view;
    view.list_model()->set_fetch(reg.fetch());
    view.list_model()->set_ids(ids_down_from(100000));
    view.resize(900, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.viewport()->repaint();
    ASSERT_FALSE(reg.asked.empty());
    EXPECT_LE(reg.asked.size(), 2u);

    view.scrollTo(view.model()->index(50000, 0), QAbstractItemView::PositionAtCenter);
    view.viewport()->repaint();
    EXPECT_LE(reg.asked.size(), 4u);
    EXPECT_EQ(reg.asked.back().size(), static_cast<std::size_t>(kWindow));
    std::size_t ids_read = 0;
    for (const auto& ids : reg.asked)
        ids_read += ids.size();
    EXPECT_LE(ids_read, 4u * kWindow);
}

// ---- The tab over a real register ------------------------------------------

class DraftsTabTest : public testing::AppDirTest {
protected:
    void SetUp() override
    {
        AppDirTest::SetUp();
        apply_language("en");
    }
    // Drafts 1..n, serial S<id>, one payee.
    static void fill(std::int64_t n)
    {
        Connection conn(DB_PATH);
        conn.execute("INSERT INTO payees (id, payee_name) VALUES (1, 'Acme')");
        conn.execute(
            "WITH RECURSIVE seq(i) AS (SELECT 1 WHERE ?1 > 0 UNION ALL SELECT i + 1 FROM seq WHERE i < ?1) "
            "INSERT INTO drafts (id, serial, date, payee_id, amount, due_date, status) "
            "SELECT i, 'S' || i, '01/01/2025', 1, i, '15/02/2025', 'Active' FROM seq",
            {n});
    }
    QString cell(int row, int col) const { return tab.findChild<DraftList*>()->model()->index(row, col).data().toString(); }
    DraftList* list() const { return tab.findChild<DraftList*>(); }

    DraftsTab tab;
};

// Around a window's edge and at the ends: every row is there, newest first,
// each with its own texts, and the count is told once.
TEST_F(DraftsTabTest, ListsRegistersAroundAWindowsSize)
{
    for (const std::int64_t n : {0, 1, kWindow, kWindow + 1}) {
        SCOPED_TRACE(n);
        Connection(DB_PATH).execute("DELETE FROM drafts");
        Connection(DB_PATH).execute("DELETE FROM payees");
        fill(n);
        QSignalSpy filled(&tab, &DraftsTab::filled);
        tab.load("");
        WindowParts::wait_for_list(&tab);
        ASSERT_EQ(filled.size(), 1);
        EXPECT_EQ(filled[0][0].toLongLong(), n);
        EXPECT_EQ(filled[0][1].toLongLong(), n);
        ASSERT_EQ(list()->row_count(), n);
        if (n == 0)
            continue;
        EXPECT_EQ(list()->id_at(0), n);
        EXPECT_EQ(cell(0, 1), QString("S%1").arg(n));
        EXPECT_EQ(cell(0, 4), "Acme");
        EXPECT_EQ(list()->id_at(static_cast<int>(n) - 1), 1);
        EXPECT_EQ(cell(static_cast<int>(n) - 1, 0), "1");
        EXPECT_EQ(cell(static_cast<int>(n) - 1, 1), "S1");
    }
}

// Another program deletes drafts between two window reads: their rows show
// empty, the others their texts, and the next reload leaves them out.
TEST_F(DraftsTabTest, DraftsDeletedBetweenTwoReadsShowEmptyUntilTheNextReload)
{
    fill(3 * kWindow);
    tab.load("");
    WindowParts::wait_for_list(&tab);
    EXPECT_EQ(cell(0, 1), QString("S%1").arg(3 * kWindow));  // the first window read
    Connection(DB_PATH).execute("DELETE FROM drafts WHERE id <= 10");

    const int last = 3 * kWindow - 1;
    for (int col = 0; col < 13; ++col)
        EXPECT_EQ(cell(last, col), QString()) << col;
    EXPECT_EQ(cell(last - 10, 1), "S11");
    EXPECT_EQ(list()->id_at(last), 1) << "the row still stands for its draft";

    tab.load("");
    WindowParts::wait_for_list(&tab);
    EXPECT_EQ(list()->row_count(), 3 * kWindow - 10);
    EXPECT_EQ(cell(list()->row_count() - 1, 1), "S11");
}

// A hold on the worker: a query waits in it until released, and tells
// whether it was cancelled meanwhile.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    std::atomic<bool> saw_cancel{false};
    std::atomic<bool> done{false};
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    // Lets a held worker go when a test ends early, so that it can finish.
    struct ReleaseAtEnd {
        std::shared_ptr<Gate> gate;
        ~ReleaseAtEnd() { gate->release(); }
    };
    void hold(QueryCancel& cancel)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return open; });
        saw_cancel = cancel.cancelled();
    }
};

// The older of two searches, still running when the newer starts, is
// cancelled, and its rows never show, even when it ends after the newer.
// Meanwhile the window keeps running its event loop.
TEST_F(DraftsTabTest, AnOlderQueryNeverShowsAndTheWindowStaysResponsive)
{
    fill(4);
    auto gate = std::make_shared<Gate>();
    const Gate::ReleaseAtEnd release_at_end{gate};
    tab.set_ids_query([gate](const DraftListRequest& request, QueryCancel& cancel,
                             const std::function<void(const std::vector<std::int64_t>&)>&) {
        if (request.search == "old") {
            gate->hold(cancel);
            gate->done = true;
            return std::vector<std::int64_t>{1, 2, 3, 4};
        }
        return std::vector<std::int64_t>{3};
    });
    QSignalSpy filled(&tab, &DraftsTab::filled);

    tab.load("old");
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 5; }, 5000));
    EXPECT_TRUE(tab.loading()) << "the query is still held";

    tab.load("new");
    WindowParts::wait_for_list(&tab);
    EXPECT_EQ(list()->row_count(), 1);
    EXPECT_EQ(list()->id_at(0), 3);

    gate->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->done.load(); }, 5000));
    QTest::qWait(50);  // time for a delivery that should not come
    EXPECT_TRUE(gate->saw_cancel);
    EXPECT_EQ(list()->row_count(), 1);
    EXPECT_EQ(filled.size(), 1);
}

// Without a sort the first screen shows before the count; the rest is
// added below it, and a row chosen meanwhile stays chosen.
TEST_F(DraftsTabTest, TheFirstScreenShowsBeforeTheCountAndStaysWhenTheRestComes)
{
    fill(4);
    auto gate = std::make_shared<Gate>();
    const Gate::ReleaseAtEnd release_at_end{gate};
    tab.set_ids_query([gate](const DraftListRequest&, QueryCancel& cancel,
                             const std::function<void(const std::vector<std::int64_t>&)>& first_screen) {
        first_screen({4, 3});
        gate->hold(cancel);
        return std::vector<std::int64_t>{4, 3, 2, 1};
    });
    QSignalSpy counting(&tab, &DraftsTab::counting);
    QSignalSpy filled(&tab, &DraftsTab::filled);
    tab.load("");
    ASSERT_TRUE(QTest::qWaitFor([&] { return list()->row_count() == 2; }, 5000));
    EXPECT_EQ(counting.size(), 1);
    EXPECT_TRUE(filled.isEmpty());
    EXPECT_EQ(cell(1, 1), "S3");
    ASSERT_TRUE(tab.select_id(3));

    gate->release();
    WindowParts::wait_for_list(&tab);
    EXPECT_EQ(list()->row_count(), 4);
    EXPECT_EQ(cell(3, 1), "S1");
    EXPECT_EQ(tab.selected_id(), 3);
    ASSERT_EQ(filled.size(), 1);
    EXPECT_EQ(filled[0][0].toLongLong(), 4);
}

// A heading click asks the database for the order, with the language its
// texts collate in; the drafts selected stay selected once the rows move.
TEST_F(DraftsTabTest, ASortIsAskedOfTheDatabaseAndKeepsTheSelectedDrafts)
{
    fill(6);
    std::vector<DraftListRequest> asked;
    std::mutex asked_mutex;
    tab.set_ids_query([&](const DraftListRequest& request, QueryCancel& cancel,
                          const std::function<void(const std::vector<std::int64_t>&)>& first_screen) {
        {
            std::lock_guard lock(asked_mutex);
            asked.push_back(request);
        }
        Connection conn(DB_PATH);
        return draft_list_ids(conn, request, cancel, first_screen);
    });
    tab.load("");
    WindowParts::wait_for_list(&tab);
    list()->select_ids({5, 2}, 2);

    tab.sort_by(5, false);  // amount, the smallest first
    WindowParts::wait_for_list(&tab);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].sort_column, 5);
    EXPECT_FALSE(asked[1].descending);
    EXPECT_EQ(asked[1].language, "en");
    EXPECT_EQ(list()->id_at(0), 1);
    EXPECT_EQ(tab.selected_ids(), (std::vector<std::int64_t>{2, 5}));
    EXPECT_EQ(tab.selected_id(), 2);

    tab.load("");  // a reload keeps the sort, drops the selection
    WindowParts::wait_for_list(&tab);
    EXPECT_EQ(asked.back().sort_column, 5);
    EXPECT_EQ(list()->id_at(0), 1);
    EXPECT_TRUE(tab.selected_ids().empty());
}

}  // namespace
}  // namespace bank_draft
