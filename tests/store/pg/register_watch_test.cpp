#include "store/register_watch.h"
#include "errors.h"
#include "store/pg_connection.h"
#include "store/pg_schema.h"
#include "support/pg_lab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace bank_draft {
namespace {

using namespace std::chrono_literals;
using testing::CleanPgEnvironment;
using testing::PgScratchDatabase;
using Tables = std::vector<std::string>;

// What a watch told, in order, taken one report at a time.
class WatchReports {
public:
    RegisterWatch::OnChange sink()
    {
        return [this](const Tables& tables) {
            std::lock_guard lock(mutex_);
            reports_.push_back(tables);
            arrived_.notify_all();
        };
    }
    // The next report, or none when nothing comes within `timeout`.
    std::optional<Tables> next(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock, timeout, [this] { return !reports_.empty(); }))
            return std::nullopt;
        Tables t = std::move(reports_.front());
        reports_.pop_front();
        return t;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Tables> reports_;
};

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

Tables every_table()
{
    Tables all = pg_register_table_names();
    std::sort(all.begin(), all.end());
    return all;
}

// A register in a database of its own: notices go to every listener of the
// database, and tests of other processes write into the lab's shared one.
// One draft with its payee, drawer and layout is there before the watch starts.
class RegisterWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bring_pg_schema_up_to_date(writer_);
        writer_.execute("INSERT INTO payees (payee_name) VALUES ('Alpha')");
        writer_.execute("INSERT INTO drawers (drawer_name, bank_name) VALUES ('Drawer', 'Bank')");
        writer_.execute("INSERT INTO drawer_layouts (drawer_id, layout_path) VALUES (1, 'form.json')");
        writer_.execute(
            "INSERT INTO drafts (serial, date, payee_id, drawer_id, amount) VALUES ('S1', '01/01/2025', 1, 1, 10)");
    }

    // A watch over the register that is listening when this returns.
    std::unique_ptr<RegisterWatch> start_watch(RegisterWatchPace pace = {100ms, 200ms, 30s})
    {
        auto watch = std::make_unique<RegisterWatch>(db_.register_url(), reports_.sink(), pace);
        EXPECT_TRUE(wait_until([&] { return watch->server_pid() != 0; }, 10s)) << "the watch never listened";
        return watch;
    }

    CleanPgEnvironment env_;
    PgScratchDatabase db_;
    PgConnection writer_{db_.conninfo()};
    WatchReports reports_;  // outlives the watches, which call into it
};

// Another clerk's commit is told once, by the tables it changed, however
// many statements it took.
TEST_F(RegisterWatchTest, ACommittedChangeIsToldByTheTablesItChanged)
{
    auto watch = start_watch();
    struct Case {
        const char* name;
        std::vector<const char*> statements;  // one transaction
        Tables told;
    } cases[] = {
        {"a payee added", {"INSERT INTO payees (payee_name) VALUES ('Beta')"}, {"payees"}},
        {"a draft edited twice", {"UPDATE drafts SET purpose = 'rent'", "UPDATE drafts SET amount = 12"}, {"drafts"}},
        {"a draft printed",
         {"UPDATE drafts SET status = 'Printed'", "INSERT INTO print_history (draft_id, state) VALUES (1, 'sent')"},
         {"drafts", "print_history"}},
        {"a drawer's layout let go", {"DELETE FROM drawer_layouts WHERE drawer_id = 1"}, {"drawer_layouts"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            PgTransaction tx(writer_);
            for (const char* sql : c.statements)
                writer_.execute(sql);
            tx.commit();
        }
        EXPECT_EQ(reports_.next(10s), c.told);
        EXPECT_EQ(reports_.next(400ms), std::nullopt) << "told twice";
    }
}

// A change that never committed is told to no one. A commit after it is the
// mark: its report comes alone, with nothing of the undone change before it.
TEST_F(RegisterWatchTest, AChangeThatDidNotCommitIsNotTold)
{
    auto watch = start_watch();
    struct Case {
        const char* name;
        std::function<void()> write;
    } cases[] = {
        {"rolled back",
         [&] {
             PgTransaction tx(writer_);
             writer_.execute("UPDATE drafts SET purpose = 'never'");
         }},
        {"a statement refused",
         [&] { EXPECT_THROW(writer_.execute("INSERT INTO drafts (serial) VALUES ('S1')"), IntegrityError); }},
        {"a transaction whose statement failed",
         [&] {
             PgTransaction tx(writer_);
             writer_.execute("UPDATE drafts SET purpose = 'never'");
             EXPECT_THROW(writer_.execute("INSERT INTO drafts (serial) VALUES ('S1')"), IntegrityError);
             EXPECT_THROW(tx.commit(), DbError);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        writer_.execute("INSERT INTO payees (payee_name) VALUES ('Mark')");
        EXPECT_EQ(reports_.next(10s), Tables{"payees"});
    }
}

// Every commit of a burst is a notice of its own; the watch tells the burst
// in a few reports, so that a window reloads a few times, not twenty.
TEST_F(RegisterWatchTest, ABurstOfCommitsIsToldInAFewReports)
{
    auto watch = start_watch({500ms, 200ms, 30s});
    constexpr int commits = 20;
    for (int i = 0; i < commits; ++i)
        writer_.execute("UPDATE drafts SET amount = $1", {std::int64_t{i}});
    std::set<std::string> told;
    int reports = 0;
    for (auto r = reports_.next(10s); r; r = reports_.next(1500ms)) {
        ++reports;
        told.insert(r->begin(), r->end());
    }
    EXPECT_EQ(told, std::set<std::string>{"drafts"});
    EXPECT_GE(reports, 1);
    EXPECT_LE(reports, commits / 4);
}

// A server process ended under the watch (an administrator, a restarted
// server): the watch connects again, tells that anything may have changed,
// and goes on telling what changes after.
TEST_F(RegisterWatchTest, ALostConnectionIsOpenedAgainAndWhatWasMissedIsTold)
{
    auto watch = start_watch();
    const int first = watch->server_pid();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const int pid = watch->server_pid();
        EXPECT_EQ(writer_.query("SELECT pg_terminate_backend($1)", {std::int64_t{pid}}).at(0).at(0),
                  Value(std::int64_t{1}));
        EXPECT_EQ(reports_.next(10s), every_table());
        EXPECT_NE(watch->server_pid(), 0);
        EXPECT_NE(watch->server_pid(), pid);
        writer_.execute("UPDATE drafts SET purpose = $1", {std::string("after ") + std::to_string(round)});
        EXPECT_EQ(reports_.next(10s), Tables{"drafts"});
    }
    EXPECT_NE(watch->server_pid(), first);
}

// A closing window waits for the watch: it must stop at once, whether it is
// listening or resting before it tries a server that refused it again.
TEST_F(RegisterWatchTest, StoppingIsPrompt)
{
    struct Case {
        const char* name;
        std::string location;
        bool listens;
    } cases[] = {
        {"listening", db_.register_url(), true},
        {"resting after a refusal", testing::pg_lab_register_url("no_such_register"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto watch = std::make_unique<RegisterWatch>(c.location, reports_.sink(), RegisterWatchPace{100ms, 60s, 60s});
        EXPECT_TRUE(watch->active());
        if (c.listens)
            ASSERT_TRUE(wait_until([&] { return watch->server_pid() != 0; }, 10s));
        else
            std::this_thread::sleep_for(300ms);  // refused by now, resting for a minute
        const auto start = std::chrono::steady_clock::now();
        watch.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
        EXPECT_EQ(reports_.next(0ms), std::nullopt);
    }
}

// A register file is one clerk's: there is nothing to watch and no thread.
TEST(RegisterWatchFileTest, AFileRegisterIsNotWatched)
{
    RegisterWatch watch("/tmp/velmora-no-such-folder/register.db", [](const Tables&) {});
    EXPECT_FALSE(watch.active());
    EXPECT_EQ(watch.server_pid(), 0);
}

}  // namespace
}  // namespace bank_draft
