#include "store/pg_connection.h"
#include "support/pg_lab.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <functional>

namespace bank_draft {
namespace {

using namespace std::chrono_literals;
using testing::CleanPgEnvironment;
using testing::pg_lab;

// A listener and a sender; the channel is the test's own, since tests of
// other processes notify on the same server at the same time.
class PgNotifyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int channels = 0;
        channel_ = "drafts_" + std::to_string(getpid()) + "_" + std::to_string(++channels);
        listener_.listen(channel_);
    }

    CleanPgEnvironment env_;
    PgConnection listener_{pg_lab().socket_conninfo()};
    PgConnection sender_{pg_lab().socket_conninfo()};
    std::string channel_;
};

TEST_F(PgNotifyTest, ANotificationFromAnotherConnectionArrives)
{
    sender_.notify(channel_, "draft 12 saved \u2713");
    auto n = listener_.wait_for_notification(10s);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(n->channel, channel_);
    EXPECT_EQ(n->payload, "draft 12 saved \u2713");
    EXPECT_EQ(n->sender_pid, sender_.backend_pid());
    // It is taken once.
    EXPECT_FALSE(listener_.wait_for_notification(0ms).has_value());
}

// The wait comes back empty, and only once its time is up.
TEST_F(PgNotifyTest, NoneArrivesWhenNoneWasSentForTheChannel)
{
    struct Case {
        const char* name;
        std::function<void()> send;
    } cases[] = {
        {"nothing sent", [] {}},
        {"another channel", [&] { sender_.notify(channel_ + "_other", "x"); }},
        {"rolled back",
         [&] {
             PgTransaction tx(sender_);
             sender_.notify(channel_, "never");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.send();
        auto start = std::chrono::steady_clock::now();
        auto n = listener_.wait_for_notification(300ms);
        auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(n.has_value()) << n->channel << ": " << n->payload;
        EXPECT_GE(waited, 300ms);
    }
}

TEST_F(PgNotifyTest, ANotificationInATransactionArrivesWithItsCommit)
{
    PgTransaction tx(sender_);
    sender_.notify(channel_, "with the draft");
    EXPECT_FALSE(listener_.wait_for_notification(200ms).has_value());
    tx.commit();
    auto n = listener_.wait_for_notification(10s);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(n->payload, "with the draft");
}

// A notification read in with the rows of the listener's own statement waits
// in libpq, not on the socket: the wait must find it without more input.
TEST_F(PgNotifyTest, ANotificationReadWithAStatementIsNotLost)
{
    sender_.notify(channel_, "during a query");
    listener_.query("SELECT 1");
    auto n = listener_.wait_for_notification(0ms);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(n->payload, "during a query");
}

}  // namespace
}  // namespace bank_draft
