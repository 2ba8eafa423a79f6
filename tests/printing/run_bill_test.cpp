/*
 * Composes one run's bill from a draft's id and checks which layout it was drawn with and what is
 * raised when the draft's row has gone. A helper fills the store with a payee, a drawer and a
 * draft and hands back the draft's id. The tests pass that id with the layout in use to
 * compose_run_bill, which finds the store through DB_PATH, so what a test wrote or deleted on its
 * own connection beforehand is what the composition meets.
 */
#include "printing/run_bill.h"
#include "app_paths.h"
#include "errors.h"
#include "store/database.h"
#include "store/drawer_layout.h"
#include "support/register_stores.h"
#include "translations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace bank_draft {
namespace {

std::string examples_layout()
{
    // The macro is joined to the file name as adjacent string literals, so it must expand to a
    // quoted string.
    std::ifstream in(VELMORA_EXAMPLES_DIR "/form_layout_200x105.json", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A run's bill is read from the register when its turn comes, on a file as
// on a server, with the drawer's own form found in the program's folder.
class RunBillStore : public testing::StoreTest {
protected:
    // The draft's row takes the ids of the other two, so it goes in last. Each last_insert_id is
    // read straight after its own insert, before the next one replaces it.
    std::int64_t add_draft(bool own_layout)
    {
        Connection conn(DB_PATH);
        conn.execute("INSERT INTO payees (payee_name) VALUES ('Alpha')");
        const std::int64_t payee = conn.last_insert_id();
        conn.execute(
            "INSERT INTO drawers (drawer_name, account_number, currency) VALUES ('Beta', "
            "'12345678901234567890', 'TND')");
        const std::int64_t drawer = conn.last_insert_id();
        conn.execute(
            "INSERT INTO drafts (serial, date, payee_id, drawer_id, amount, due_date) "
            "VALUES ('BD-1', '15/01/2024', ?, ?, 1500, '15/04/2024')",
            {payee, drawer});
        const std::int64_t id = conn.last_insert_id();
        if (own_layout) {
            std::filesystem::create_directories(dir.file("forms"));
            dir.write("forms/bank.json", examples_layout());
            set_drawer_layout(conn, drawer, dir.file("forms/bank.json"));
        }
        return id;
    }
    LayoutInUse in_use() const { return {dir.file("form_layout.json"), dir.path()}; }
};
INSTANTIATE_TEST_SUITE_P(Stores, RunBillStore, testing::both_stores(), testing::store_name);

TEST_P(RunBillStore, TheDraftIsComposedWithItsDrawersOwnForm)
{
    const std::int64_t id = add_draft(true);
    const ComposedBill bill = compose_run_bill(DB_PATH, in_use(), {id, "BD-1"});
    EXPECT_EQ(bill.layout_path, dir.file("forms/bank.json"));
    EXPECT_FALSE(bill.layout_hash.empty());
    EXPECT_GT(std::filesystem::file_size(bill.pdf.path()), 0u);
    {
        // Stored relative to the program's folder, so that it moves with it.
        Connection conn(DB_PATH);
        EXPECT_EQ(value_text(conn.query("SELECT layout_path FROM drawer_layouts").at(0).at(0)), "forms/bank.json");
    }
}

TEST_P(RunBillStore, ADraftGoneBeforeItsTurnIsToldNotPrinted)
{
    const std::int64_t id = add_draft(false);
    {
        Connection conn(DB_PATH);
        conn.execute("DELETE FROM drafts WHERE id = ?", {id});
    }
    try {
        compose_run_bill(DB_PATH, in_use(), {id, "BD-1"});
        // Reached only when nothing was thrown. Without it, a composition that succeeded would
        // pass, as the sole expectation is in the catch.
        ADD_FAILURE() << "a deleted draft was composed";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), t("err_not_found"));
    }
}

}  // namespace
}  // namespace bank_draft
