#pragma once

#include "reports/totals.h"
#include "app_paths.h"
#include "settings.h"
#include "store/database.h"
#include "support/register_stores.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bank_draft::testing {

// A row's cells as the totals table shows them, column by column.
inline std::vector<std::string> row_cells(const TotalsRow& row, TotalsKind kind, bool currency = false)
{
    std::vector<std::string> cells;
    for (std::size_t c = 0; c < totals_columns(kind, currency).size(); ++c)
        cells.push_back(totals_cell(row, kind, c, currency));
    return cells;
}

// A fresh register, a file or a server's as the test is run for, with
// helpers that insert rows as the registers and the draft dialog store them.
class ReportDbTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        apply_language("en");
    }

    std::int64_t add_payee(const std::string& name, const std::string& address = "")
    {
        Connection conn(DB_PATH);
        conn.execute("INSERT INTO payees (payee_name, address) VALUES (?, ?)", {name, address});
        return conn.last_insert_id();
    }

    std::int64_t add_drawer(const std::string& name)
    {
        Connection conn(DB_PATH);
        conn.execute(
            "INSERT INTO drawers (drawer_name, address, location, bank_name, bank_address, account_number, currency) "
            "VALUES (?, 'Rue 1', 'Tunis', 'BNA', 'Av. Bourguiba', '12345678901234567890', 'TND')",
            {name});
        return conn.last_insert_id();
    }

    // A draft with the given due date, amount (none when absent), payee id
    // (none when absent) and status (none when absent).
    std::int64_t add_draft(const Value& due_date, const Value& amount, const Value& payee_id = {},
                           const Value& status = std::string("Active"), const Value& drawer_id = {})
    {
        Connection conn(DB_PATH);
        conn.execute(
            "INSERT INTO drafts (serial, due_date, amount, payee_id, drawer_id, status) VALUES (?, ?, ?, ?, ?, ?)",
            {std::string("BD-") + std::to_string(++serial_), due_date, amount, payee_id, drawer_id, status});
        return conn.last_insert_id();
    }

    // Removes a payee row behind the drafts' back, as an old file may hold.
    // A server's references keep a draft from naming a payee that is gone:
    // there its drafts lose their payee, which the reports group the same way.
    void drop_payee(std::int64_t id) { drop_party("payees", "payee_id", id); }
    void drop_drawer(std::int64_t id) { drop_party("drawers", "drawer_id", id); }

    // Holds the register as another program's write would, until `locker`
    // commits: a reader of the drafts waits meanwhile.
    static void hold_register(Connection& locker)
    {
        if (!locker.is_server()) {
            locker.execute("BEGIN EXCLUSIVE");
            return;
        }
        locker.execute("BEGIN");
        locker.execute("LOCK TABLE drafts IN ACCESS EXCLUSIVE MODE");
    }

private:
    void drop_party(const std::string& table, const std::string& column, std::int64_t id)
    {
        Connection conn(DB_PATH);
        if (conn.is_server())
            conn.execute("UPDATE drafts SET " + column + " = NULL WHERE " + column + " = ?", {id});
        else
            conn.execute("PRAGMA foreign_keys = OFF");
        conn.execute("DELETE FROM " + table + " WHERE id = ?", {id});
    }

    int serial_ = 0;
};

// Runs a fixture's tests on a register file and on a server's register.
#define VELMORA_REPORTS_ON_BOTH_STORES(Fixture) \
    INSTANTIATE_TEST_SUITE_P(Stores, Fixture, both_stores(), store_name)
// Runs them on a register file only: what a server cannot hold.
#define VELMORA_REPORTS_ON_FILE_ONLY(Fixture) \
    INSTANTIATE_TEST_SUITE_P(File, Fixture, ::testing::Values(StoreKind::file), store_name)

// Runs them on a server's register only: what a file's locking settles otherwise.
#define VELMORA_REPORTS_ON_SERVER_ONLY(Fixture) \
    INSTANTIATE_TEST_SUITE_P(Server, Fixture, ::testing::Values(StoreKind::server), store_name)

inline Value txt(const char* s) { return Value{std::string(s)}; }
inline Value num(double d) { return Value{d}; }
inline Value id(std::int64_t i) { return Value{i}; }

}  // namespace bank_draft::testing
