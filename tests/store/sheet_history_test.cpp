#include "store/sheet_history.h"
#include "app_paths.h"
#include "errors.h"
#include "store/database.h"
#include "store/file_hash.h"
#include "support/fixed_clock.h"
#include "support/scoped_language.h"
#include "support/register_stores.h"
#include "translations.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace bank_draft {
namespace {

// Only the draft, serial and printer vary between tests; the rest is fixed so that a read-back can
// be compared value by value.
SheetRecord sheet_of(std::int64_t draft_id, const std::string& serial, const std::string& printer)
{
    SheetRecord s;
    s.draft_id = draft_id;
    s.serial = serial;
    s.printer = printer;
    s.paper_name = "Traite";
    s.paper_width_mm = 175;
    s.paper_height_mm = 115;
    // The offsets and scales all differ, and some are negative, so two columns swapped or a sign
    // lost between write and read would show.
    s.offset_x_mm = 1.5;
    s.offset_y_mm = -2;
    s.calibration_offset_x_mm = 0.25;
    s.calibration_offset_y_mm = -0.5;
    s.calibration_scale_x = 1.01;
    s.calibration_scale_y = 0.99;
    s.layout_path = "/forms/bank.json";
    s.layout_hash = "0123456789abcdef";
    return s;
}

class SheetHistoryTest : public testing::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        log.emplace(DB_PATH);  // the register SetUp made
        clock = testing::install_fixed_clock(2024, 3, 1, 10, 15, 0);
    }
    void TearDown() override
    {
        set_clock(nullptr);
        StoreTest::TearDown();
    }
    std::shared_ptr<testing::FixedClock> clock;
    std::optional<RegisterSheetLog> log;
};
INSTANTIATE_TEST_SUITE_P(Stores, SheetHistoryTest, testing::both_stores(), testing::store_name);

// What the log writes is read back whole: the values that decided where the
// bill landed, the time on the program's clock, and the outcome.
TEST_P(SheetHistoryTest, ASheetIsRecordedSentThenFinishedWithEveryValue)
{
    const SheetRecord sent = sheet_of(7, "BD-7", "Office");
    const std::int64_t id = log->sheet_sent(sent);
    auto rows = draft_sheets(DB_PATH, 7);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, id);
    EXPECT_EQ(rows[0].state, SheetState::sent);
    EXPECT_EQ(rows[0].sent_at, "01/03/2024 10:15:00");
    const SheetRecord& got = rows[0].sheet;
    EXPECT_EQ(got.draft_id, 7);
    EXPECT_EQ(got.serial, "BD-7");
    EXPECT_EQ(got.printer, "Office");
    EXPECT_EQ(got.paper_name, "Traite");
    EXPECT_DOUBLE_EQ(got.paper_width_mm, 175);
    EXPECT_DOUBLE_EQ(got.paper_height_mm, 115);
    EXPECT_DOUBLE_EQ(got.offset_x_mm, 1.5);
    EXPECT_DOUBLE_EQ(got.offset_y_mm, -2);
    EXPECT_DOUBLE_EQ(got.calibration_offset_x_mm, 0.25);
    EXPECT_DOUBLE_EQ(got.calibration_offset_y_mm, -0.5);
    EXPECT_DOUBLE_EQ(got.calibration_scale_x, 1.01);
    EXPECT_DOUBLE_EQ(got.calibration_scale_y, 0.99);
    EXPECT_EQ(got.layout_path, "/forms/bank.json");
    EXPECT_EQ(got.layout_hash, "0123456789abcdef");

    log->sheet_finished(id, SheetState::failed, 1281, "the printer is out of paper");
    rows = draft_sheets(DB_PATH, 7);
    EXPECT_EQ(rows[0].state, SheetState::failed);
    EXPECT_EQ(rows[0].code, 1281);
    EXPECT_EQ(rows[0].reason, "the printer is out of paper");

    // A job's end is printed or failed; anything else is refused, unwritten.
    EXPECT_THROW(log->sheet_finished(id, SheetState::good, 0, ""), Error);
    EXPECT_EQ(draft_sheets(DB_PATH, 7)[0].state, SheetState::failed);
}

// The user's word is taken only on a sheet that printed: a sheet still sent
// or failed can never become the "good" the reprint guard trusts.
TEST_P(SheetHistoryTest, OnlyAPrintedSheetIsJudgedGoodOrSpoiled)
{
    const std::int64_t sent = log->sheet_sent(sheet_of(1, "BD-1", "A"));
    const std::int64_t failed = log->sheet_sent(sheet_of(1, "BD-1", "A"));
    log->sheet_finished(failed, SheetState::failed, 5, "jam");
    const std::int64_t printed = log->sheet_sent(sheet_of(1, "BD-1", "A"));
    log->sheet_finished(printed, SheetState::printed, 0, "");

    EXPECT_THROW(log->sheet_judged(sent, SheetState::good), Error);
    EXPECT_THROW(log->sheet_judged(failed, SheetState::good), Error);
    EXPECT_THROW(log->sheet_judged(printed, SheetState::printed), Error);
    log->sheet_judged(printed, SheetState::spoiled);
    log->sheet_judged(printed, SheetState::good);  // the user may change their mind
    const auto rows = draft_sheets(DB_PATH, 1);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].state, SheetState::good);
    EXPECT_EQ(rows[1].state, SheetState::failed);
    EXPECT_EQ(rows[2].state, SheetState::sent);
}

// Newest first by the order sheets went out, even when the clock went back;
// the last good sheet ignores spoiled ones and other drafts' sheets.
TEST_P(SheetHistoryTest, NewestFirstAndTheLastGoodSheetIgnoresSpoiledOnes)
{
    auto print = [&](std::int64_t draft, const std::string& printer, SheetState judged) {
        const std::int64_t id = log->sheet_sent(sheet_of(draft, "BD-" + std::to_string(draft), printer));
        log->sheet_finished(id, SheetState::printed, 0, "");
        log->sheet_judged(id, judged);
        clock->advance(std::chrono::hours(-1));
        return id;
    };
    EXPECT_FALSE(last_good_sheet(DB_PATH, 1));
    print(1, "Spoilt", SheetState::spoiled);
    EXPECT_FALSE(last_good_sheet(DB_PATH, 1)) << "spoiled sheets do not count";
    const std::int64_t first_good = print(1, "First", SheetState::good);
    print(2, "Other draft", SheetState::good);
    const std::int64_t second_good = print(1, "Second", SheetState::good);
    print(1, "Spoilt again", SheetState::spoiled);

    const auto found = last_good_sheet(DB_PATH, 1);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, second_good);
    EXPECT_EQ(found->sheet.printer, "Second");

    std::vector<std::string> printers;
    for (const auto& e : draft_sheets(DB_PATH, 1))
        printers.push_back(e.sheet.printer);
    EXPECT_EQ(printers, (std::vector<std::string>{"Spoilt again", "Second", "First", "Spoilt"}));
    EXPECT_EQ(all_sheets(DB_PATH).size(), 5u);
    EXPECT_NE(first_good, second_good);
}

// The bill may exist on paper: deleting its draft keeps its sheets, with the
// serial they had, and no reference stops or cascades the delete.
TEST_P(SheetHistoryTest, DeletingADraftKeepsItsSheetsWithTheirSerial)
{
    Connection conn(DB_PATH);
    conn.execute("INSERT INTO payees (payee_name) VALUES ('Ali')");
    conn.execute("INSERT INTO drafts (serial, payee_id) VALUES ('BD-9', 1)");
    const std::int64_t draft = conn.last_insert_id();
    const std::int64_t id = log->sheet_sent(sheet_of(draft, "BD-9", "Office"));
    log->sheet_finished(id, SheetState::printed, 0, "");
    EXPECT_EQ(conn.execute("DELETE FROM drafts WHERE id = ?", {draft}), 1);
    const auto rows = all_sheets(DB_PATH);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].sheet.serial, "BD-9");
    EXPECT_EQ(rows[0].sheet.draft_id, draft);
}

// The list of states is written by hand, so a new state is covered only once it is added here.
TEST(SheetStateText, EveryStateHasItsCodeAndWordsInBothLanguages)
{
    for (const SheetState s :
         {SheetState::sent, SheetState::printed, SheetState::failed, SheetState::spoiled, SheetState::good}) {
        EXPECT_EQ(sheet_state_from_code(sheet_state_code(s)), s);
        for (const char* lang : {"en", "fr"}) {
            ScopedLanguage in(lang);
            const std::string words = sheet_state_text(s);
            EXPECT_FALSE(words.empty());
            // Words containing this prefix would be a translation key shown in place of its text.
            EXPECT_EQ(words.find("history_state_"), std::string::npos) << words;
        }
    }
    // An unknown code gives no state rather than falling back to a default one.
    EXPECT_FALSE(sheet_state_from_code("confirmed"));
}

// FNV-1a 64's published values; a changed byte changes the hash.
TEST(LayoutHash, IsFnv1a64OfTheFileBytes)
{
    EXPECT_EQ(fnv1a64_hex(""), "cbf29ce484222325");
    EXPECT_EQ(fnv1a64_hex("a"), "af63dc4c8601ec8c");
    EXPECT_EQ(fnv1a64_hex("foobar"), "85944171f73967e8");
    testing::TempAppDir dir;
    dir.write("layout.json", "foobar");
    // Same bytes as the string above, same hash: the file's name and path play no part.
    EXPECT_EQ(layout_file_hash(dir.file("layout.json")), "85944171f73967e8");
    // A missing file gives empty text and does not throw.
    EXPECT_EQ(layout_file_hash(dir.file("missing.json")), "");
    EXPECT_EQ(layout_file_hash(""), "");
}

}  // namespace
}  // namespace bank_draft
