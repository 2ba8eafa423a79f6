#include "schema.h"

#include "app_paths.h"
#include "clock.h"
#include "database.h"

#include <array>
#include <filesystem>
#include <set>
#include <string>

namespace bank_draft {
namespace {

// The columns an earlier database may lack, in the order they are added.
constexpr std::array<const char*, 3> LATER_DRAFT_COLUMNS = {"invoice_date", "invoice_number", "observation"};

// Date columns whose dashed values are rewritten with slashes.
constexpr std::array<const char*, 5> DATE_COLUMNS = {"date", "due_date", "invoice_date", "created_at", "updated_at"};

void create_tables(Connection& conn)
{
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
}

// Tables a later version added, each of its own, so that an earlier version
// still opens the file and ignores them. Created with the migration's other
// changes, after the backup copy of an earlier file.
void create_later_tables(Connection& conn)
{
    conn.execute(
        "CREATE TABLE IF NOT EXISTS drawer_layouts ("
        "drawer_id INTEGER PRIMARY KEY REFERENCES drawers(id) ON DELETE CASCADE, layout_path TEXT NOT NULL)");
}

std::vector<const char*> missing_draft_columns(Connection& conn)
{
    std::set<std::string> present;
    // table_info rows: cid, name, type, notnull, dflt_value, pk.
    for (const auto& row : conn.query("PRAGMA table_info(drafts)"))
        present.insert(value_text(row.at(1)));
    std::vector<const char*> missing;
    for (const char* c : LATER_DRAFT_COLUMNS)
        if (!present.count(c))
            missing.push_back(c);
    return missing;
}

// "15-01-2024" and "15-01-2024 09:30:05" take slashes in their first ten
// characters; anything else is left alone. Only fixed column names are
// placed into the SQL; the characters and lengths are bound.
void rewrite_dashed_dates(Connection& conn)
{
    for (const std::string c : DATE_COLUMNS) {
        conn.execute("UPDATE drafts SET " + c + " = replace(substr(" + c + ", 1, ?3), ?1, ?2) || substr(" + c +
                         ", ?3 + 1) WHERE substr(" + c + ", 3, 1) = ?1 AND length(" + c + ") IN (?3, ?4)",
                     {std::string("-"), std::string("/"), std::int64_t{10}, std::int64_t{19}});
    }
}

// A byte-for-byte copy beside the database; a failed copy is not fatal.
void backup_copy(const std::string& path)
{
    std::error_code ec;
    namespace fs = std::filesystem;
    fs::copy_file(fs_path(path), fs_path(path + now_text(".backup_%Y%m%d%H%M%S")),
                  fs::copy_options::overwrite_existing, ec);
}

}  // namespace

void init_db() { bring_up_to_date(DB_PATH, true); }

void bring_up_to_date(const std::string& path, bool dated_copy)
{
    Connection conn(path);
    // Each write runs in a transaction, so a failure rolls the file back to
    // what it was; the backup is taken between them, from the committed file.
    Transaction create(conn);
    create_tables(conn);
    auto missing = missing_draft_columns(conn);
    if (missing.empty()) {
        create_later_tables(conn);
        rewrite_dashed_dates(conn);
        create.commit();
        return;
    }
    create.commit();
    if (dated_copy)
        backup_copy(path);

    Transaction migrate(conn);
    for (const char* column : missing)
        conn.execute(std::string("ALTER TABLE drafts ADD COLUMN ") + column + " TEXT");
    create_later_tables(conn);
    rewrite_dashed_dates(conn);
    migrate.commit();
}

}  // namespace bank_draft
