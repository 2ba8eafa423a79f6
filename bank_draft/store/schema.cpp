#include "schema.h"

#include "app_paths.h"
#include "clock.h"
#include "database.h"
#include "errors.h"
#include "register_file.h"
#include "staging_file.h"
#include "translations.h"

#include <sqlite3.h>

#include <array>
#include <filesystem>
#include <set>
#include <string>

namespace bank_draft {
namespace {

namespace fs = std::filesystem;

// Date columns whose dashed values are rewritten with slashes.
constexpr std::array<const char*, 5> DATE_COLUMNS = {"date", "due_date", "invoice_date", "created_at", "updated_at"};

// The draft columns an earlier register may lack, in the order they are added.
std::vector<const char*> missing_draft_columns(Connection& conn)
{
    std::set<std::string> present;
    // table_info rows: cid, name, type, notnull, dflt_value, pk.
    for (const auto& row : conn.query("PRAGMA table_info(drafts)"))
        present.insert(value_text(row.at(1)));
    std::vector<const char*> missing;
    if (present.empty())
        return missing;  // a new file: every column comes with the table
    for (const auto& table : register_tables())
        if (std::string(table.name) == "drafts")
            for (const auto& c : table.columns)
                if (c.later && !present.count(c.name))
                    missing.push_back(c.name);
    return missing;
}

// A copy through SQLite beside the database, named only once it is whole and
// checked; a failed copy is not fatal.
void dated_copy_of(Connection& conn, const std::string& path)
{
    try {
        const std::string kept = path + now_text(".backup_%Y%m%d%H%M%S");
        StagingFile copy(path + ".copying");
        copy_register(conn.handle(), copy.path());
        check_integrity(open_register_file(copy.path(), true).get(), false);
        copy.move_to(kept);
    } catch (const std::exception&) {
    }
}

// Refuses, before anything is written to it, a file the program would damage
// further or that would act on the program's writes.
void check_before_use(const std::string& path)
{
    std::error_code ec;
    if (!fs::exists(fs_path(path), ec))
        return;
    RegisterFile file = open_register_file(path, false);
    check_integrity(file.get(), true);
    // Also in a file without tables: a view would stand in for one.
    const auto foreign = triggers_and_views(file.get());
    if (!foreign.empty()) {
        std::string names;
        for (const auto& n : foreign)
            names += (names.empty() ? "" : ", ") + n;
        throw DbError(t("err_register_foreign_objects", {{"names", names}}), SQLITE_ERROR);
    }
    if (!holds_no_table(file.get()))
        check_tables(file.get(), true);
}

}  // namespace

const std::vector<TableShape>& register_tables()
{
    static const std::vector<TableShape> tables = {
        {"payees",
         "CREATE TABLE IF NOT EXISTS payees ("
         "id INTEGER PRIMARY KEY AUTOINCREMENT, payee_name TEXT NOT NULL, address TEXT)",
         {{"id", "INTEGER", true}, {"payee_name", "TEXT", false}, {"address", "TEXT", false}},
         {}},
        {"drawers",
         "CREATE TABLE IF NOT EXISTS drawers ("
         "id INTEGER PRIMARY KEY AUTOINCREMENT, drawer_name TEXT NOT NULL, address TEXT, location TEXT, "
         "bank_name TEXT, bank_address TEXT, account_number TEXT, currency TEXT DEFAULT 'TND')",
         {{"id", "INTEGER", true},
          {"drawer_name", "TEXT", false},
          {"address", "TEXT", false},
          {"location", "TEXT", false},
          {"bank_name", "TEXT", false},
          {"bank_address", "TEXT", false},
          {"account_number", "TEXT", false},
          {"currency", "TEXT", false}},
         {}},
        {"drafts",
         "CREATE TABLE IF NOT EXISTS drafts ("
         "id INTEGER PRIMARY KEY AUTOINCREMENT, serial TEXT UNIQUE, date TEXT, "
         "payee_id INTEGER REFERENCES payees(id), drawer_id INTEGER REFERENCES drawers(id), "
         "amount REAL, due_date TEXT, invoice_date TEXT, invoice_number TEXT, purpose TEXT, "
         "observation TEXT, status TEXT DEFAULT 'Active', created_at TEXT, updated_at TEXT)",
         {{"id", "INTEGER", true},
          {"serial", "TEXT", false},
          {"date", "TEXT", false},
          {"payee_id", "INTEGER", false},
          {"drawer_id", "INTEGER", false},
          {"amount", "REAL", false},
          {"due_date", "TEXT", false},
          {"invoice_date", "TEXT", false, true},
          {"invoice_number", "TEXT", false, true},
          {"purpose", "TEXT", false},
          {"observation", "TEXT", false, true},
          {"status", "TEXT", false},
          {"created_at", "TEXT", false},
          {"updated_at", "TEXT", false}},
         {{"payee_id", "payees", "NO ACTION"}, {"drawer_id", "drawers", "NO ACTION"}}},
        // A later version's table, of its own, so that an earlier version
        // still opens the file and ignores it.
        {"drawer_layouts",
         "CREATE TABLE IF NOT EXISTS drawer_layouts ("
         "drawer_id INTEGER PRIMARY KEY REFERENCES drawers(id) ON DELETE CASCADE, layout_path TEXT NOT NULL)",
         {{"drawer_id", "INTEGER", true}, {"layout_path", "TEXT", false}},
         {{"drawer_id", "drawers", "CASCADE"}},
         true},
    };
    return tables;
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

void init_db() { bring_up_to_date(DB_PATH, true); }

void bring_up_to_date(const std::string& path, bool dated_copy)
{
    check_before_use(path);
    Connection conn(path);
    // A later change must live in the file itself, where every copy sees it.
    if (value_text(conn.query("PRAGMA journal_mode").at(0).at(0)) == "wal")
        conn.execute("PRAGMA journal_mode = DELETE");
    const auto missing = missing_draft_columns(conn);
    if (!missing.empty() && dated_copy)
        dated_copy_of(conn, path);

    // One transaction: a failure rolls the file back to what it was.
    Transaction migrate(conn);
    for (const auto& table : register_tables())
        conn.execute(table.create_sql);
    for (const char* column : missing)
        conn.execute(std::string("ALTER TABLE drafts ADD COLUMN ") + column + " TEXT");
    rewrite_dashed_dates(conn);
    migrate.commit();
}

}  // namespace bank_draft
