// Two clerks on one server register: each a connection of its own, as two
// computers would have.
#include "app_paths.h"
#include "errors.h"
#include "records/draft_store.h"
#include "records/party_store.h"
#include "store/database.h"
#include "store/pg_connection.h"
#include "support/fixed_clock.h"
#include "support/register_stores.h"
#include "support/scoped_language.h"
#include "translations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <set>
#include <thread>

namespace bank_draft {
namespace {

using testing::install_fixed_clock;
using Values = std::vector<std::string>;

// Runs `clerk(c)` for c = 0 .. n-1 on threads of their own, then rethrows
// the first failure one of them met.
void run_clerks(int n, const std::function<void(int)>& clerk)
{
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(n));
    std::vector<std::thread> threads;
    for (int c = 0; c < n; ++c)
        threads.emplace_back([&, c] {
            try {
                clerk(c);
            } catch (...) {
                errors[static_cast<std::size_t>(c)] = std::current_exception();
            }
        });
    for (auto& th : threads)
        th.join();
    for (auto& e : errors)
        if (e)
            std::rethrow_exception(e);
}

class TwoClerks : public testing::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        payee = insert_party(DB_PATH, PAYEES, {"Ali", "Tunis"});
        drawer = insert_party(DB_PATH, DRAWERS,
                              {"Sotumag", "Rue 1", "Sfax", "BIAT", "Av. Habib", "12345678901234567890", "TND"});
    }

    CheckedDraft draft(const std::string& amount, const std::string& purpose = "") const
    {
        DraftForm f;
        f.date = "15/01/2024";
        f.due_date = "15/04/2024";
        f.amount = amount;
        f.purpose = purpose;
        f.status = "Active";
        return std::get<CheckedDraft>(check_draft(payee, drawer, f));
    }

    // Waits until a statement of another connection waits for a lock that
    // `holder` holds: the race is then set up as it would happen.
    static void wait_until_blocked_by(Connection& holder)
    {
        Connection watcher(DB_PATH);
        const std::int64_t pid = holder.server()->backend_pid();
        for (int i = 0; i < 500; ++i) {
            auto rows = watcher.query(
                "SELECT count(*) FROM pg_stat_activity WHERE CAST(? AS integer) = ANY (pg_blocking_pids(pid))", {pid});
            if (value_number(rows.at(0).at(0)) > 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "no statement waited for the open transaction";
    }

    std::int64_t payee = 0, drawer = 0;
};
INSTANTIATE_TEST_SUITE_P(Server, TwoClerks, ::testing::Values(testing::StoreKind::server), testing::store_name);

// Both open the same draft; the one who saves second is refused and the first
// one's save stays whole. Loaded again, the second can save.
TEST_P(TwoClerks, TheLaterSaveOfADraftOpenedBeforeTheOtherSaveIsRefused)
{
    const std::int64_t id = insert_draft(DB_PATH, draft("100"));
    auto first = read_draft_for_edit(DB_PATH, id);
    auto second = read_draft_for_edit(DB_PATH, id);
    ASSERT_TRUE(first && second && first->version);

    EXPECT_EQ(update_draft(DB_PATH, id, draft("200", "first"), &first->version), 1);
    try {
        update_draft(DB_PATH, id, draft("300", "second"), &second->version);
        ADD_FAILURE() << "the second save overwrote the first";
    } catch (const EditConflict& e) {
        EXPECT_EQ(e.cause(), EditConflict::Cause::changed);
        EXPECT_EQ(std::string(e.what()), t("draft_conflict_changed"));
    }
    auto stored = read_draft_for_edit(DB_PATH, id);
    EXPECT_EQ(stored->form.purpose, "first");
    EXPECT_EQ(stored->form.amount, "200.0");
    EXPECT_EQ(stored->version, first->version);

    // Reloaded, the second clerk's save goes through.
    EXPECT_EQ(update_draft(DB_PATH, id, draft("300", "second"), &stored->version), 1);
    EXPECT_EQ(read_draft_for_edit(DB_PATH, id)->form.purpose, "second");
}

TEST_P(TwoClerks, ASaveOverADraftDeletedMeanwhileIsRefusedAndBringsNothingBack)
{
    ScopedLanguage fr("fr");
    const std::int64_t id = insert_draft(DB_PATH, draft("100"));
    auto opened = read_draft_for_edit(DB_PATH, id);
    ASSERT_TRUE(opened);
    EXPECT_EQ(remove_draft(DB_PATH, id), 1);
    try {
        update_draft(DB_PATH, id, draft("200"), &opened->version);
        ADD_FAILURE() << "a deleted draft took a save";
    } catch (const EditConflict& e) {
        EXPECT_EQ(e.cause(), EditConflict::Cause::deleted);
        EXPECT_EQ(std::string(e.what()), t("draft_conflict_deleted"));
        EXPECT_NE(std::string(e.what()).find("supprime"), std::string::npos);
    }
    EXPECT_EQ(count_drafts(DB_PATH), 0);

    // Deleted before it was opened: the dialog opened it empty, without a
    // version, and its save must not pass for one that landed.
    ASSERT_EQ(read_draft_for_edit(DB_PATH, id), std::nullopt);
    RowVersion none;
    EXPECT_THROW(update_draft(DB_PATH, id, draft("200"), &none), EditConflict);
    EXPECT_EQ(update_draft(DB_PATH, id, draft("200")), 0) << "a caller without a reading is told as before";
}

// Marking a draft paid is a save like any other: an edit opened before it
// would put the old status back.
TEST_P(TwoClerks, AnEditOpenedBeforeTheDraftWasMarkedPaidIsRefused)
{
    const std::int64_t id = insert_draft(DB_PATH, draft("100"));
    auto opened = read_draft_for_edit(DB_PATH, id);
    EXPECT_EQ(mark_draft_paid(DB_PATH, id), 1);
    EXPECT_THROW(update_draft(DB_PATH, id, draft("100", "late edit"), &opened->version), EditConflict);
    EXPECT_EQ(read_draft_for_edit(DB_PATH, id)->form.status, t("status_paid"));
}

TEST_P(TwoClerks, TheLaterSaveOfAPayeeOrDrawerIsRefusedAndTellsChangedFromDeleted)
{
    struct Case {
        const PartyKind* kind;
        Values first, second;
    };
    const Case cases[] = {
        {&PAYEES, {"Ali SA", "Tunis"}, {"Ali", "Sousse"}},
        {&DRAWERS,
         {"Sotumag SA", "Rue 1", "Sfax", "BIAT", "Av. Habib", "12345678901234567890", "TND"},
         {"Sotumag", "Rue 2", "Sfax", "BIAT", "Av. Habib", "12345678901234567890", "EUR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind->table);
        const std::int64_t id = c.kind == &PAYEES ? payee : drawer;
        auto one = read_party_for_edit(DB_PATH, *c.kind, id);
        auto two = read_party_for_edit(DB_PATH, *c.kind, id);
        ASSERT_TRUE(one && two && one->version);
        EXPECT_EQ(update_party(DB_PATH, *c.kind, id, c.first, &one->version), 1);
        try {
            update_party(DB_PATH, *c.kind, id, c.second, &two->version);
            ADD_FAILURE() << "the second save overwrote the first";
        } catch (const EditConflict& e) {
            EXPECT_EQ(e.cause(), EditConflict::Cause::changed);
            EXPECT_EQ(std::string(e.what()), t(c.kind->conflict_changed_key));
        }
        EXPECT_EQ(read_party(DB_PATH, *c.kind, id), c.first);

        // A row nobody uses, deleted while open.
        const std::int64_t spare = insert_party(DB_PATH, *c.kind, c.first);
        auto open = read_party_for_edit(DB_PATH, *c.kind, spare);
        delete_party(DB_PATH, *c.kind, spare);
        try {
            update_party(DB_PATH, *c.kind, spare, c.second, &open->version);
            ADD_FAILURE() << "a deleted row took a save";
        } catch (const EditConflict& e) {
            EXPECT_EQ(e.cause(), EditConflict::Cause::deleted);
            EXPECT_EQ(std::string(e.what()), t(c.kind->conflict_deleted_key));
        }
        EXPECT_EQ(read_party(DB_PATH, *c.kind, spare), std::nullopt);
    }
}

// Clerks saving the same draft from the same reading at the same moment:
// exactly one save of each round lands, whatever the timing.
TEST_P(TwoClerks, OfSavesMadeAtOnceFromOneReadingExactlyOneLands)
{
    const std::int64_t id = insert_draft(DB_PATH, draft("100"));
    constexpr int clerks = 3;
    for (int round = 0; round < 10; ++round) {
        const RowVersion read = read_draft_for_edit(DB_PATH, id)->version;
        std::atomic<int> ready = 0, landed = 0, refused = 0;
        run_clerks(clerks, [&](int c) {
            RowVersion mine = read;
            const CheckedDraft d = draft("100", "clerk " + std::to_string(c));
            ++ready;
            while (ready < clerks)
                std::this_thread::yield();
            try {
                update_draft(DB_PATH, id, d, &mine);
                ++landed;
            } catch (const EditConflict&) {
                ++refused;
            }
        });
        EXPECT_EQ(landed, 1) << "round " << round;
        EXPECT_EQ(refused, clerks - 1) << "round " << round;
        EXPECT_EQ(read_draft_for_edit(DB_PATH, id)->version, *read + 1);
    }
}

// A draft saved while the payee's delete waits on it: the register's
// reference refuses the delete, told as on a file.
TEST_P(TwoClerks, APayeeIsNotDeletedUnderADraftSavedAtTheSameMoment)
{
    Connection saving(DB_PATH);
    Transaction tx(saving);
    saving.execute("INSERT INTO drafts (serial, payee_id, drawer_id) VALUES ('BD-1', ?, ?)", {payee, drawer});

    std::exception_ptr failure;
    bool deleted = false;
    std::thread deleting([&] {
        try {
            delete_party(DB_PATH, PAYEES, payee);
            deleted = true;
        } catch (...) {
            failure = std::current_exception();
        }
    });
    wait_until_blocked_by(saving);
    tx.commit();
    deleting.join();

    EXPECT_FALSE(deleted);
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), IntegrityError);
    EXPECT_TRUE(read_party(DB_PATH, PAYEES, payee));
    EXPECT_EQ(drafts_referring_to(DB_PATH, PAYEES, payee), 1);
}

// The other order: the delete goes first, and the draft that would refer to
// the payee is refused rather than saved without it.
TEST_P(TwoClerks, ADraftIsNotSavedForADrawerDeletedAtTheSameMoment)
{
    const std::int64_t spare = insert_party(DB_PATH, DRAWERS, {"Spare", "", "", "", "", "", "TND"});
    Connection deleting(DB_PATH);
    Transaction tx(deleting);
    deleting.execute("DELETE FROM drawers WHERE id = ?", {spare});

    CheckedDraft d = draft("100");
    d.drawer_id = spare;
    std::exception_ptr failure;
    std::thread saving([&] {
        try {
            insert_draft(DB_PATH, d);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    wait_until_blocked_by(deleting);
    tx.commit();
    saving.join();

    ASSERT_TRUE(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const IntegrityError& e) {
        EXPECT_EQ(std::string(e.what()).rfind(t("err_db_constraint"), 0), 0u) << e.what();
    }
    EXPECT_EQ(count_drafts(DB_PATH), 0);
}

// Clerks saving new drafts in one second of the fixed clock: each draft
// gets a serial of its own, the first one the plain form.
TEST_P(TwoClerks, DraftsSavedAtOnceInOneSecondKeepSerialsOfTheirOwn)
{
    install_fixed_clock(2024, 1, 15, 9, 30, 5);
    constexpr int clerks = 3, each = 8;
    run_clerks(clerks, [&](int c) {
        for (int i = 0; i < each; ++i)
            insert_draft(DB_PATH, draft(std::to_string(c * 100 + i + 1)));
    });

    Connection conn(DB_PATH);
    std::set<std::string> serials;
    for (const auto& row : conn.query("SELECT serial FROM drafts"))
        serials.insert(value_text(row.at(0)));
    EXPECT_EQ(serials.size(), static_cast<std::size_t>(clerks * each));
    EXPECT_TRUE(serials.count("BD-20240115093005"));
    for (int n = 2; n <= clerks * each; ++n)
        EXPECT_TRUE(serials.count("BD-20240115093005-" + std::to_string(n))) << n;
}

}  // namespace
}  // namespace bank_draft
