// The bill resolved once: the record as stored and the layout of its drawer
// or the program's, the same for the previews and for printing.

#include "app_paths.h"
#include "render/bill.h"

#include "render/bill_composer.h"
#include "render/preview_geometry.h"
#include "render/raster.h"
#include "settings.h"
#include "store/database.h"
#include "store/drawer_layout.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace bank_draft {
namespace {

using testing::AppDirTest;

// The helpers insert rows and return their ids, so a test chains add_drawer, add_draft and
// bill_of. Each opens its own Connection and closes it on return, so the next one reads what has
// been stored.
class BillTest : public AppDirTest {
protected:
    // `drawer` 0: a draft without drawer.
    std::int64_t add_draft(std::int64_t drawer, const Value& amount)
    {
        Connection conn(DB_PATH);
        conn.execute("INSERT INTO payees (payee_name, address) VALUES ('Alpha', NULL)");
        // Read before the draft is inserted, since that insert replaces the last id.
        std::int64_t payee = conn.last_insert_id();
        conn.execute(
            "INSERT INTO drafts (serial, date, payee_id, drawer_id, amount, due_date) "
            "VALUES (?, '15/01/2024', ?, ?, ?, NULL)",
            {std::string("BD-") + std::to_string(++serial_), payee, drawer ? Value{drawer} : Value{}, amount});
        return conn.last_insert_id();
    }
    // The currency is bound as a Value, so a null and an empty string reach the table as different
    // things.
    std::int64_t add_drawer(const Value& currency)
    {
        Connection conn(DB_PATH);
        conn.execute(
            "INSERT INTO drawers (drawer_name, account_number, currency) VALUES ('Beta', "
            "'12345678901234567890', ?)",
            {currency});
        return conn.last_insert_id();
    }
    // Empty when no draft has this id; callers assert on it before they dereference.
    std::optional<Bill> bill_of(std::int64_t id)
    {
        Connection conn(DB_PATH);
        return resolve_bill(conn, id, in_use());
    }
    // Built from the test's own directory and not from the settings globals, which lets a test set
    // those to something else and see that they play no part.
    LayoutInUse in_use() const { return {dir.file("form_layout.json"), dir.path()}; }
    // Incremented before use, so the first draft is BD-1 and no two drafts of a test share a
    // serial.
    int serial_ = 0;
};

// Counts the places where the currency would be written, which tells "not printed" from "printed
// as nothing" without looking at pixels.
int currency_runs(const Bill& bill)
{
    const auto runs = bill_text_runs(bill.record, bill.layout.layout);
    return static_cast<int>(
        std::count_if(runs.begin(), runs.end(), [](const TextRun& r) { return r.field == "currency"; }));
}

// The preview draws the bill through render_bill, the print composes the file
// the job rasterises: for every drawer the two pictures are the same, and a
// drawer without currency prints none in either.
TEST_F(BillTest, PreviewAndPrintShowTheSameCurrencyAsStored)
{
    struct Case {
        const char* name;
        bool drawer_row;  // false: the draft has no drawer
        Value currency;
        std::string shown;
        int runs;
    };
    // Three ways of having no currency, all expected to end as an empty text and no run. A stored
    // "EUR" is written in two places.
    const Case cases[] = {
        {"empty", true, Value{std::string()}, "", 0},
        {"null", true, Value{}, "", 0},
        {"no drawer row", false, Value{}, "", 0},
        {"EUR", true, Value{std::string("EUR")}, "EUR", 2},
    };
    constexpr double DPI = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t drawer = c.drawer_row ? add_drawer(c.currency) : 0;
        const std::optional<Bill> bill = bill_of(add_draft(drawer, 12.5));
        ASSERT_TRUE(bill);
        EXPECT_EQ(bill->record.text("currency"), c.shown);
        EXPECT_EQ(currency_runs(*bill), c.runs);
        const RgbImage preview = render_bill(bill->record, bill->layout, DPI);
        const TempFile printed = compose_bill(bill->record, bill->layout, false);
        const RgbImage print = render_pdf_page(printed.path(), DPI);
        ASSERT_EQ(preview.width, print.width);
        ASSERT_EQ(preview.height, print.height);
        // std::equal takes only the start of the second range and reads as many bytes from it as
        // the first one has, so the sizes are asserted beforehand.
        EXPECT_TRUE(std::equal(preview.pixels.begin(), preview.pixels.begin() + preview.stride * preview.height,
                               print.pixels.begin()));
    }
}

TEST_F(BillTest, TheWholeRecordAsStoredAndNoneForAMissingDraft)
{
    const std::int64_t id = add_draft(add_drawer(std::string("TND")), Value{});
    const std::optional<Bill> bill = bill_of(id);
    ASSERT_TRUE(bill);
    EXPECT_EQ(bill->record.get("id"), Value{id});
    EXPECT_TRUE(is_null(bill->record.get("amount")));
    EXPECT_EQ(bill->record.text("payee_name"), "Alpha");
    // The address was stored as NULL: text() turns null into an empty string, whereas get() keeps
    // it, as the amount above shows.
    EXPECT_EQ(bill->record.text("payee_address"), "");
    EXPECT_EQ(bill->record.text("account_number"), "12345678901234567890");
    EXPECT_FALSE(bill_of(id + 100));
}

// The layout is the drawer's own file when it has one, read now, with its
// status; otherwise the program's. No settings global is read or written.
TEST_F(BillTest, TheLayoutIsTheDrawersOwnOrTheProgramsWithItsStatus)
{
    std::filesystem::create_directory(dir.file("bank_b"));
    dir.write("bank_b/good.json", R"({"fields": {"date": {"x_mm": 50, "y_mm": 20}}})");
    // Well-formed JSON, but an array where the layouts above are objects, so the file is found and
    // still counts as bad.
    dir.write("bank_b/bad.json", "[]");
    dir.write("form_layout.json", R"({"fields": {"date": {"x_mm": 10, "y_mm": 20}}})");
    // Values that no case below expects, so that a resolver reading or writing the globals would
    // show up in the loop or in the last two checks.
    LAYOUT_PATH = "elsewhere.json";
    LAYOUT_STATUS = LayoutStatus::bad;
    struct Case {
        const char* own;  // nullptr: the drawer has none
        LayoutStatus status;
        std::string path;
        std::string dir;
        bool reason;
    };
    // A bad and a missing file both keep the drawer's path and directory and give no layout, with
    // no fallback to the program's. Only the bad one carries a reason.
    const Case cases[] = {
        {nullptr, LayoutStatus::ok, dir.file("form_layout.json"), dir.path(), false},
        {"bank_b/good.json", LayoutStatus::ok, dir.file("bank_b/good.json"), dir.file("bank_b"), false},
        {"bank_b/bad.json", LayoutStatus::bad, dir.file("bank_b/bad.json"), dir.file("bank_b"), true},
        {"bank_b/gone.json", LayoutStatus::missing, dir.file("bank_b/gone.json"), dir.file("bank_b"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own ? c.own : "none");
        const std::int64_t drawer = add_drawer(std::string("TND"));
        if (c.own) {
            // The inner scope closes this connection before add_draft and bill_of open theirs.
            Connection conn(DB_PATH);
            set_drawer_layout(conn, drawer, dir.file(c.own));
        }
        const std::optional<Bill> bill = bill_of(add_draft(drawer, 1.0));
        ASSERT_TRUE(bill);
        EXPECT_EQ(bill->layout.status, c.status);
        EXPECT_EQ(bill->layout.path, c.path);
        EXPECT_EQ(bill->layout.dir, c.dir);
        EXPECT_EQ(bill->layout.own(), c.own != nullptr);
        EXPECT_EQ(bill->layout.drawer_id, c.own ? std::optional(drawer) : std::nullopt);
        EXPECT_EQ(bill->layout.layout.has_value(), c.status == LayoutStatus::ok);
        EXPECT_EQ(!bill->layout.reason.empty(), c.reason);
    }
    EXPECT_EQ(LAYOUT_PATH, "elsewhere.json");
    EXPECT_EQ(LAYOUT_STATUS, LayoutStatus::bad) << "reading a layout leaves the settings alone";
}

TEST(PreviewGeometryTest, SizesAndWheel)
{
    // The sheet is 175 by 115 mm and fractions of a pixel are dropped: 992 * 115 / 175 is about
    // 651.9 and gives 651.
    EXPECT_EQ(preview_size(PANE_SCALE).width, 992);
    EXPECT_EQ(preview_size(PANE_SCALE).height, 651);
    EXPECT_EQ(preview_size(WINDOW_SCALE).width, 1736);
    EXPECT_EQ(preview_size(WINDOW_SCALE).height, 1140);
    // A notch is 120 and the sign turns round, with part notches rounded up after the turn: 60 is
    // -0.5 and gives 0, -60 is 0.5 and gives 1, -121 is just over 1 and gives 2.
    const std::pair<int, int> wheel[] = {{120, -1}, {-120, 1}, {60, 0}, {-60, 1}, {240, -2}, {-121, 2}, {0, 0}};
    for (auto [delta, units] : wheel)
        EXPECT_EQ(wheel_units(delta), units) << delta;
}

}  // namespace
}  // namespace bank_draft
