#pragma once

#include "reports/totals.h"
#include "app_paths.h"
#include "settings.h"
#include "store/database.h"
#include "support/temp_app_dir.h"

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

// A fresh database with helpers that insert rows as the registers and the
// draft dialog store them.
class ReportDbTest : public AppDirTest {
protected:
    void SetUp() override
    {
        AppDirTest::SetUp();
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
    void drop_payee(std::int64_t id)
    {
        Connection conn(DB_PATH);
        conn.execute("PRAGMA foreign_keys = OFF");
        conn.execute("DELETE FROM payees WHERE id = ?", {id});
    }

    void drop_drawer(std::int64_t id)
    {
        Connection conn(DB_PATH);
        conn.execute("PRAGMA foreign_keys = OFF");
        conn.execute("DELETE FROM drawers WHERE id = ?", {id});
    }

private:
    int serial_ = 0;
};

inline Value txt(const char* s) { return Value{std::string(s)}; }
inline Value num(double d) { return Value{d}; }
inline Value id(std::int64_t i) { return Value{i}; }

}  // namespace bank_draft::testing
