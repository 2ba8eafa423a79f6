#include "schema.h"

#include "app_paths.h"
#include "atomic_file.h"
#include "bounded_read.h"
#include "clock.h"
#include "database.h"
#include "pg_schema.h"
#include "errors.h"
#include "list_indexes.h"
#include "register_file.h"
#include "search_index.h"
#include "staging_file.h"
#include "translations.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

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

// The drafts an earlier program (or any writer) gave a date
// rewrite_dashed_dates would change, noted by the triggers below as they are
// written: the start then looks at this list rather than at every draft.
// No key, as search_pending has none: a trigger's insert never conflicts.
constexpr const char* kDashedDatesTable = "CREATE TABLE IF NOT EXISTS dashed_date_drafts (id INTEGER)";

// A date of DATE_COLUMNS in `row` ("new") that rewrite_dashed_dates would
// change, in its terms.
std::string dashed_date_in_new_row()
{
    std::string test;
    for (const std::string c : DATE_COLUMNS)
        test += (test.empty() ? "" : " OR ") + std::string("(substr(new.") + c + ", 3, 1) = '-' AND length(new." + c +
                ") IN (10, 19))";
    return test;
}

std::vector<std::string> dashed_date_triggers()
{
    std::string columns;
    for (const std::string c : DATE_COLUMNS)
        columns += (columns.empty() ? "" : ", ") + c;
    const std::string note = " BEGIN INSERT INTO dashed_date_drafts (id) VALUES (new.id); END";
    return {
        "CREATE TRIGGER IF NOT EXISTS dashed_date_added AFTER INSERT ON drafts WHEN " + dashed_date_in_new_row() + note,
        "CREATE TRIGGER IF NOT EXISTS dashed_date_changed AFTER UPDATE OF " + columns + " ON drafts WHEN " +
            dashed_date_in_new_row() + note};
}

// The register's indexes, triggers and search tables, which every version
// from 3 holds, those missing made (an empty index).
void create_register_objects(Connection& conn)
{
    for (const char* index : list_indexes())
        conn.execute(index);
    conn.execute(kDashedDatesTable);
    for (const auto& trigger : dashed_date_triggers())
        conn.execute(trigger);
    create_search_index(conn);
}

// Whether the register holds every trigger of its own, as this program
// makes it, and every search table.
bool holds_register_objects(Connection& conn)
{
    std::set<std::string> tables;
    std::size_t triggers = 0;
    for (const auto& row : conn.query("SELECT type, name, sql FROM sqlite_schema WHERE type IN ('table', 'trigger')")) {
        const std::string name = value_text(row.at(1));
        if (value_text(row.at(0)) == "table")
            tables.insert(name);
        else if (const auto it = register_triggers().find(name);
                 it != register_triggers().end() && it->second == value_text(row.at(2)))
            ++triggers;
    }
    if (triggers != register_triggers().size() || !tables.count("dashed_date_drafts"))
        return false;
    return std::all_of(search_index_tables().begin(), search_index_tables().end(),
                       [&](const std::string& t) { return tables.count(t) > 0; });
}

void set_schema_version(Connection& conn, int version)
{
    // A pragma takes no bound value; the number is ours, never the file's.
    conn.execute("PRAGMA user_version = " + std::to_string(version));
}

// Step 0 to 1: a register from before the version was recorded, of any
// earlier shape, completed: the tables it lacks, the draft columns it lacks
// (in their order), and dates written with dashes. The CREATE statements of
// register_tables() are version 1's own; a later step that changes a table
// must leave this step its copy of them.
void complete_unversioned(Connection& conn)
{
    const auto missing = missing_draft_columns(conn);
    for (const auto& table : register_tables())
        if (table.since <= 1)
            conn.execute(table.create_sql);
    for (const char* column : missing)
        conn.execute(std::string("ALTER TABLE drafts ADD COLUMN ") + column + " TEXT");
    rewrite_dashed_dates(conn);
}

// Step 1 to 2: the record of the sheets printed, a table of its own that an
// earlier program does not know and leaves alone.
void add_print_history(Connection& conn)
{
    for (const auto& table : register_tables())
        if (table.since == 2)
            conn.execute(table.create_sql);
}

// Step 2 to 3: the indexes the list's order needs, the search index (built
// for every draft) and the triggers that keep it and the dates in step. The
// dates an earlier program wrote before the triggers were there are
// rewritten here, once.
void add_search_index(Connection& conn, const MigrationProgress& progress)
{
    create_register_objects(conn);
    rewrite_dashed_dates(conn);
    conn.execute("DELETE FROM dashed_date_drafts");
    build_search_index(conn, progress);
}

// While a migration runs, calls `progress` again with the last figures
// every so many steps of SQLite, however long one statement takes (an index
// made over a million drafts, dates rewritten), so that a window waiting on
// it repaints.
class MigrationTicker {
public:
    MigrationTicker(Connection& conn, MigrationProgress progress) : db_(conn.handle()), progress_(std::move(progress))
    {
        if (progress_)
            sqlite3_progress_handler(db_, 100000, &MigrationTicker::tick, this);
    }
    ~MigrationTicker()
    {
        if (progress_)
            sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    }
    MigrationTicker(const MigrationTicker&) = delete;
    MigrationTicker& operator=(const MigrationTicker&) = delete;

    // What the steps report to: kept, then passed on.
    MigrationProgress reporter()
    {
        if (!progress_)
            return {};
        return [this](std::int64_t done, std::int64_t total) {
            done_ = done;
            total_ = total;
            progress_(done, total);
        };
    }

private:
    static int tick(void* self)
    {
        auto* t = static_cast<MigrationTicker*>(self);
        t->progress_(t->done_, t->total_);
        return 0;  // never interrupts
    }
    sqlite3* db_;
    MigrationProgress progress_;
    std::int64_t done_ = 0;
    std::int64_t total_ = 1;
};

// SCHEMA_STEPS[n] brings a register of version n to version n + 1.
using SchemaStep = void (*)(Connection&, const MigrationProgress&);
constexpr std::array<SchemaStep, SCHEMA_VERSION> SCHEMA_STEPS = {
    [](Connection& conn, const MigrationProgress&) { complete_unversioned(conn); },
    [](Connection& conn, const MigrationProgress&) { add_print_history(conn); }, add_search_index};

// A copy through SQLite beside the database, named only once it is whole and
// checked; a failed copy is not fatal.
void dated_copy_of(Connection& conn, const std::string& path, const MigrationProgress& progress)
{
    try {
        const std::string kept = path + now_text(".backup_%Y%m%d%H%M%S");
        StagingFile copy(path, path + ".copying");
        copy_register(conn.handle(), copy.path());
        RegisterFile written = open_register_file(copy.path(), true);
        // Reading a large copy back takes a second: the progress goes on.
        if (progress)
            sqlite3_progress_handler(
                written.get(), 100000,
                [](void* p) {
                    (*static_cast<const MigrationProgress*>(p))(0, 1);
                    return 0;
                },
                const_cast<MigrationProgress*>(&progress));
        check_integrity(written.get(), false);
        written.reset();
        copy.move_to(kept);
    } catch (const std::exception&) {
    }
}

// The version the file says it has, read without the program's connection.
int recorded_version(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    int version = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return version;
}

std::string note_path(const std::string& db_path) { return db_path + ".checked"; }

// The state note_register_as_left wrote, empty when there is none.
std::string noted_state(const std::string& db_path)
{
    try {
        return read_regular_file(note_path(db_path), 256);
    } catch (const std::exception&) {
        return {};
    }
}

// Refuses, before anything is written to it, a file the program would damage
// further or that would act on the program's writes. A file that says it is
// current must have every table and column: no step would add what it lacks.
void check_before_use(const std::string& path)
{
    std::error_code ec;
    if (!fs::exists(fs_path(path), ec))
        return;
    // Read before the file is opened: opening may roll a journal back.
    const std::string state = register_file_state(path);
    RegisterFile file = open_register_file(path, false);
    // What a migration writes into must be sound whatever was noted.
    if (state.empty() || noted_state(path) != state || recorded_version(file.get()) < SCHEMA_VERSION)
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
        check_tables(file.get(), recorded_version(file.get()) < SCHEMA_VERSION);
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
        // One row per sheet sent to a printer. The draft is named by its id
        // with no reference: deleting a draft keeps the record of its sheets
        // (the bill may exist on paper), and an earlier program that deletes
        // a draft is not stopped by a reference it does not know.
        {"print_history",
         "CREATE TABLE IF NOT EXISTS print_history ("
         "id INTEGER PRIMARY KEY AUTOINCREMENT, draft_id INTEGER NOT NULL, serial TEXT, sent_at TEXT, "
         "printer TEXT, paper_name TEXT, paper_width_mm REAL, paper_height_mm REAL, "
         "offset_x_mm REAL, offset_y_mm REAL, calibration_offset_x_mm REAL, calibration_offset_y_mm REAL, "
         "calibration_scale_x REAL, calibration_scale_y REAL, layout_path TEXT, layout_hash TEXT, "
         "outcome_code INTEGER, outcome_reason TEXT, state TEXT NOT NULL)",
         {{"id", "INTEGER", true},
          {"draft_id", "INTEGER", false},
          {"serial", "TEXT", false},
          {"sent_at", "TEXT", false},
          {"printer", "TEXT", false},
          {"paper_name", "TEXT", false},
          {"paper_width_mm", "REAL", false},
          {"paper_height_mm", "REAL", false},
          {"offset_x_mm", "REAL", false},
          {"offset_y_mm", "REAL", false},
          {"calibration_offset_x_mm", "REAL", false},
          {"calibration_offset_y_mm", "REAL", false},
          {"calibration_scale_x", "REAL", false},
          {"calibration_scale_y", "REAL", false},
          {"layout_path", "TEXT", false},
          {"layout_hash", "TEXT", false},
          {"outcome_code", "INTEGER", false},
          {"outcome_reason", "TEXT", false},
          {"state", "TEXT", false}},
         {},
         true,
         2},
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

int schema_version(Connection& conn)
{
    return static_cast<int>(std::get<std::int64_t>(conn.query("PRAGMA user_version").at(0).at(0)));
}

void create_register(Connection& conn)
{
    for (const auto& table : register_tables())
        conn.execute(table.create_sql);
    create_register_objects(conn);
    set_schema_version(conn, SCHEMA_VERSION);
}

const std::map<std::string, std::string>& register_triggers()
{
    // As SQLite keeps them, which is not quite as they are written (no IF NOT
    // EXISTS): read back from a register made in memory.
    static const std::map<std::string, std::string> triggers = [] {
        Connection conn(":memory:");
        create_register(conn);
        std::map<std::string, std::string> out;
        for (const auto& row : conn.query("SELECT name, sql FROM sqlite_schema WHERE type = 'trigger'"))
            out[value_text(row.at(0))] = value_text(row.at(1));
        return out;
    }();
    return triggers;
}

void note_register_as_left(const std::string& db_path)
{
    const std::string state = register_file_state(db_path);
    std::error_code ec;
    if (state.empty()) {
        std::filesystem::remove(fs_path(note_path(db_path)), ec);
        return;
    }
    write_file_atomically(note_path(db_path), [&](std::ostream& out) { out << state; });
}

void init_db(const std::string& db_path, const MigrationProgress& progress)
{
    if (is_server_register(db_path)) {
        Connection conn(db_path);
        bring_pg_schema_up_to_date(*conn.server());
        return;
    }
    bring_up_to_date(db_path, true, progress);
}

void bring_up_to_date(const std::string& path, bool dated_copy, const MigrationProgress& progress)
{
    check_before_use(path);
    Connection conn(path);
    // A later change must live in the file itself, where every copy sees it.
    if (value_text(conn.query("PRAGMA journal_mode").at(0).at(0)) == "wal")
        conn.execute("PRAGMA journal_mode = DELETE");
    const bool fresh = conn.query("SELECT 1 FROM sqlite_schema WHERE type = 'table' LIMIT 1").empty();
    // A negative number is no version of ours: the file is taken as unversioned.
    const int version = fresh ? 0 : std::max(0, schema_version(conn));

    if (!fresh && version >= SCHEMA_VERSION) {
        // Current: only what an earlier program may have written since, or
        // taken away (its own objects are never changed: the check refuses
        // those). A later version's file is its own but for the dates.
        const bool later = version > SCHEMA_VERSION;
        if (later && conn.query("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'dashed_date_drafts'")
                         .empty())
            return;
        if (!later && !holds_register_objects(conn)) {
            MigrationTicker ticker(conn, progress);
            Transaction repair(conn);
            add_search_index(conn, ticker.reporter());
            repair.commit();
        } else if (!conn.query("SELECT 1 FROM dashed_date_drafts LIMIT 1").empty()) {
            Transaction rewrite(conn);
            rewrite_dashed_dates(conn);
            conn.execute("DELETE FROM dashed_date_drafts");
            rewrite.commit();
        }
        return;
    }
    if (!fresh && dated_copy)
        dated_copy_of(conn, path, progress);

    // One transaction: a failure rolls the file back to what it was.
    MigrationTicker ticker(conn, fresh ? MigrationProgress() : progress);
    const MigrationProgress told = ticker.reporter();
    if (told)
        told(0, 1);
    Transaction migrate(conn);
    if (fresh) {
        create_register(conn);
    } else {
        for (int v = version; v < SCHEMA_VERSION; ++v) {
            SCHEMA_STEPS[static_cast<std::size_t>(v)](conn, told);
            set_schema_version(conn, v + 1);
        }
    }
    migrate.commit();
}

}  // namespace bank_draft
