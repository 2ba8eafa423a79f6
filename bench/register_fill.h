#pragma once

#include "app_paths.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/search_index.h"
#include "support/temp_app_dir.h"

#include <cstdint>
#include <map>
#include <memory>

namespace bench {

// A register of `n` drafts over 500 payees and 40 drawers, with varied
// serials, dates, amounts and statuses.
inline void fill(std::int64_t n)
{
    bank_draft::Connection conn(bank_draft::DB_PATH);
    bank_draft::Transaction tx(conn);
    conn.execute(
        "WITH RECURSIVE seq(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM seq WHERE i < 500) "
        "INSERT INTO payees (payee_name, address) SELECT "
        "  CASE i % 5 WHEN 0 THEN 'Societe Elan Sud ' WHEN 1 THEN 'Bolt Industries ' "
        "  WHEN 2 THEN 'Cora Import Export ' WHEN 3 THEN 'Medina Textiles ' ELSE 'Ben Omrane Freres ' END || i, "
        "  'Rue ' || i || ', Tunis' FROM seq");
    conn.execute(
        "WITH RECURSIVE seq(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM seq WHERE i < 40) "
        "INSERT INTO drawers (drawer_name, bank_name, account_number, currency) SELECT "
        "  'Tireur ' || i, CASE i % 4 WHEN 0 THEN 'BIAT' WHEN 1 THEN 'Banque Zitouna' "
        "  WHEN 2 THEN 'Attijari Bank' ELSE 'STB' END, printf('%020d', i * 7919), 'TND' FROM seq");
    conn.execute(
        "WITH RECURSIVE seq(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM seq WHERE i < ?) "
        "INSERT INTO drafts (serial, date, payee_id, drawer_id, amount, due_date, invoice_date, "
        "  invoice_number, purpose, status, created_at) SELECT "
        "  'BD-' || (20200101000000 + i * 37), "
        "  printf('%02d/%02d/%04d', 1 + i % 28, 1 + i % 12, 2020 + i % 6), "
        "  1 + i % 500, 1 + i % 40, (i * 7919 % 100000000) / 1000.0, "
        "  printf('%02d/%02d/%04d', 1 + (i * 3) % 28, 1 + (i * 5) % 12, 2021 + i % 6), "
        "  printf('%02d/%02d/%04d', 1 + i % 28, 1 + i % 12, 2020 + i % 6), "
        "  'F-' || (i * 13 % 99991), 'Marchandises', "
        "  CASE i % 4 WHEN 0 THEN 'Active' WHEN 1 THEN 'Paid' WHEN 2 THEN 'En cours' ELSE 'Expired' END, "
        "  '01/01/2024 10:00:00' FROM seq",
        {n});
    tx.commit();
    // Indexed, and noted as the program leaves it at its end: what a start
    // usually finds.
    bank_draft::refresh_search_index(conn);
    bank_draft::note_register_as_left(bank_draft::DB_PATH);
}

// The data folders of the registers filled so far, one per size; cleared
// before the program ends, which removes them.
inline std::map<std::int64_t, std::unique_ptr<bank_draft::testing::TempAppDir>>& filled_registers()
{
    static std::map<std::int64_t, std::unique_ptr<bank_draft::testing::TempAppDir>> folders;
    return folders;
}

// The data folder of a register of `n` drafts, made and filled on first use
// and kept for the whole run. Making it points the paths at it.
inline bank_draft::testing::TempAppDir& filled_register(std::int64_t n)
{
    auto& dir = filled_registers()[n];
    if (!dir) {
        dir = std::make_unique<bank_draft::testing::TempAppDir>();
        bank_draft::init_db(bank_draft::DB_PATH);
        fill(n);
    }
    return *dir;
}

}  // namespace bench
