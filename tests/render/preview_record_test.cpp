/*
 * Checks the record behind the preview pane and the arithmetic of the preview's size and
 * scrolling. The database tests insert rows with plain SQL, read the draft back by its id through
 * read_pane_record and look at what stands in for empty, null or absent values. One of them passes
 * the record on to bill_text_runs to see the fallback among the texts drawn. The geometry test
 * uses no database.
 */
#include "app_paths.h"
#include "render/preview_geometry.h"
#include "render/preview_record.h"

#include "render/bill_composer.h"
#include "settings.h"
#include "store/database.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace bank_draft {
namespace {

using testing::AppDirTest;

// Each helper opens a connection for the length of its call, so the helpers hold none open while
// read_pane_record runs.
class PaneRecordTest : public AppDirTest {
protected:
    std::int64_t add_draft(std::optional<std::int64_t> drawer, const Value& amount)
    {
        Connection conn(DB_PATH);
        conn.execute("INSERT INTO payees (payee_name, address) VALUES ('Alpha', NULL)");
        // Taken before the next insert, after which last_insert_id would give the draft's id.
        std::int64_t payee = conn.last_insert_id();
        // The counter gives the drafts of one test the serials BD-1, BD-2 and so on. Without a
        // drawer, drawer_id is stored as NULL.
        conn.execute("INSERT INTO drafts (serial, date, payee_id, drawer_id, amount, due_date) "
                     "VALUES (?, '15/01/2024', ?, ?, ?, NULL)",
                     {std::string("BD-") + std::to_string(++serial_), payee,
                      drawer ? Value{*drawer} : Value{}, amount});
        return conn.last_insert_id();
    }
    std::int64_t add_drawer(const Value& currency)
    {
        Connection conn(DB_PATH);
        conn.execute("INSERT INTO drawers (drawer_name, account_number, currency) VALUES ('Beta', "
                     "'12345678901234567890', ?)",
                     {currency});
        return conn.last_insert_id();
    }
    int serial_ = 0;
};

TEST_F(PaneRecordTest, CurrencyFallsBackToTnd)
{
    const std::pair<Value, std::string> cases[] = {
        {std::string(""), "TND"}, {Value{}, "TND"}, {std::string("EUR"), "EUR"}};
    for (const auto& [currency, expected] : cases) {
        auto record = read_pane_record(add_draft(add_drawer(currency), 12.5));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->text("currency"), expected);
    }
    // A draft whose drawer row is absent still previews, with "TND".
    auto orphan = read_pane_record(add_draft(std::nullopt, 12.5));
    ASSERT_TRUE(orphan);
    EXPECT_EQ(orphan->text("currency"), "TND");
    EXPECT_EQ(orphan->text("drawer_name"), "");
}

TEST_F(PaneRecordTest, EighteenFieldsTextsEmptyAmountAsStored)
{
    std::int64_t id = add_draft(add_drawer(std::string("TND")), Value{});
    auto record = read_pane_record(id);
    ASSERT_TRUE(record);
    for (const char* absent : {"id", "created_at", "updated_at"})
        EXPECT_TRUE(is_null(record->get(absent))) << absent;
    // Columns that are NULL in the database arrive as empty strings, but the amount below stays
    // null, so that a missing amount can be told from zero.
    for (const char* empty_text : {"due_date", "payee_address", "observation", "invoice_number"})
        EXPECT_EQ(record->get(empty_text), Value{std::string()}) << empty_text;
    EXPECT_TRUE(is_null(record->get("amount")));
    EXPECT_EQ(record->text("payee_name"), "Alpha");
    EXPECT_EQ(record->text("account_number"), "12345678901234567890");
    // The test adds a single draft, so this id has no row and the result is empty.
    EXPECT_FALSE(read_pane_record(id + 100));
}

TEST_F(PaneRecordTest, TndIsDrawnAtTheBuiltinCurrencyPositions)
{
    auto record = read_pane_record(add_draft(add_drawer(std::string("")), 0.0));
    ASSERT_TRUE(record);
    auto runs = bill_text_runs(*record, std::nullopt);
    // The drawer's currency is empty, so both texts come from the fallback, one for each place
    // where the built-in table puts the currency.
    EXPECT_EQ(std::count_if(runs.begin(), runs.end(), [](const TextRun& r) { return r.text == "TND"; }), 2);
}

TEST(PreviewGeometryTest, SizesAndWheel)
{
    EXPECT_EQ(preview_size(PANE_SCALE).width, 992);
    EXPECT_EQ(preview_size(PANE_SCALE).height, 651);
    EXPECT_EQ(preview_size(WINDOW_SCALE).width, 1736);
    EXPECT_EQ(preview_size(WINDOW_SCALE).height, 1140);
    // A wheel notch is 120. The units are delta / 120 rounded down, with the sign turned: 60 gives
    // 0, -60 gives -1 and so 1, -121 gives -2 and so 2. Small steps therefore count in one
    // direction only.
    const std::pair<int, int> wheel[] = {{120, -1}, {-120, 1}, {60, 0}, {-60, 1}, {240, -2}, {-121, 2}, {0, 0}};
    for (auto [delta, units] : wheel)
        EXPECT_EQ(wheel_units(delta), units) << delta;
}

}  // namespace
}  // namespace bank_draft
