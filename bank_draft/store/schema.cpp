#include "schema.h"

#include "app_paths.h"
#include "clock.h"
#include "database.h"

#include <filesystem>
#include <set>

namespace bank_draft {

void init_db()
{
    Connection conn(DB_PATH);
    conn.execute(
        "CREATE TABLE IF NOT EXISTS payees ("
        "id INTEGER PRIMARY KEY AUTOINCREMENT, payee_name TEXT NOT NULL, address TEXT)");
    conn.execute(
        "CREATE TABLE IF NOT EXISTS drawers ("
        "id INTEGER PRIMARY KEY AUTOINCREMENT, drawer_name TEXT NOT NULL, address TEXT, location TEXT, "
        "bank_name TEXT, bank_address TEXT, account_number TEXT, currency TEXT DEFAULT 'TND')");
    conn.execute(
        "CREATE TABLE IF NOT EXISTS drafts ("
        "id INTEGER PRIMARY KEY AUTOINCREMENT, serial TEXT UNIQUE, date TEXT, "
        "payee_id INTEGER REFERENCES payees(id), drawer_id INTEGER REFERENCES drawers(id), "
        "amount REAL, due_date TEXT, invoice_date TEXT, invoice_number TEXT, purpose TEXT, "
        "observation TEXT, status TEXT DEFAULT 'Active', created_at TEXT, updated_at TEXT)");
    // TODO(foundation): migration with backup copy, date rewrite, in a transaction.
}

}  // namespace bank_draft
