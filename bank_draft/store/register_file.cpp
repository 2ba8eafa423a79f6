/*
 * Opens register files as raw SQLite connections, compares them with the shape the program
 * expects, and copies them. Queries run through rows_of(), which gives each row as texts, so the
 * checks are comparisons of strings. check_tables() goes through the expected tables and hands
 * those it finds to check_columns(), while copy_register() opens its target with the same function
 * as other files. No state is kept here between calls: it lies in the connection the caller holds.
 */
#include "register_file.h"

#include "app_paths.h"
#include "database.h"
#include "errors.h"
#include "schema.h"
#include "translations.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

namespace bank_draft {
namespace {

// How many integrity problems the message lists; the rest are counted.
constexpr std::size_t kShownProblems = 5;

std::string lower(std::string s)
{
    // The unsigned char parameter matters: std::tolower is undefined for the negative values that
    // bytes above 127 have where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// SQL NULL becomes an empty text, so callers cannot tell the two apart; queries that care use
// ifnull.
std::string text_at(sqlite3_stmt* st, int col)
{
    const auto* p = sqlite3_column_text(st, col);
    return p ? reinterpret_cast<const char*>(p) : "";
}

// Every row of `sql` as texts, with one optional bound text.
std::vector<std::vector<std::string>> rows_of(sqlite3* db, const char* sql, const std::string* param = nullptr)
{
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    if (rc != SQLITE_OK)
        throw_db_error(db, rc);
    // Owned from here on, so the statement is finalized even when a later step throws.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(raw, sqlite3_finalize);
    if (param)
        sqlite3_bind_text(raw, 1, param->c_str(), static_cast<int>(param->size()), SQLITE_TRANSIENT);
    std::vector<std::vector<std::string>> rows;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(raw); ++i)
            row.push_back(text_at(raw, i));
        rows.push_back(std::move(row));
    }
    // The loop ends on anything that is not a row. Only SQLITE_DONE means the rows are complete;
    // otherwise they are dropped and the error is raised.
    if (rc != SQLITE_DONE)
        throw_db_error(db, rc);
    return rows;
}

[[noreturn]] void wrong_shape(const char* table, const std::string& column)
{
    throw DbError(t("err_register_table_shape", {{"table", std::string(table)}, {"column", column}}), SQLITE_ERROR);
}

// Compares in both directions: what the file has must be expected, and what is expected must have
// been seen. Names are compared in lower case and types in upper case, so the shapes must be
// written that way.
void check_columns(sqlite3* db, const TableShape& shape, bool earlier)
{
    const std::string name = shape.name;
    // table_xinfo also lists generated columns, which the register has none of.
    std::set<std::string> seen;
    for (const auto& row : rows_of(db, "SELECT name, type, pk, hidden FROM pragma_table_xinfo(?1)", &name)) {
        const std::string column = lower(row[0]);
        const auto it = std::find_if(shape.columns.begin(), shape.columns.end(),
                                     [&](const ColumnSpec& c) { return column == c.name; });
        // `pk` is the column's place in the primary key, counted from 1, and 0 outside it;
        // `hidden` is 0 for an ordinary column.
        if (it == shape.columns.end() || row[3] != "0" || upper(row[1]) != it->type ||
            (row[2] != "0") != it->primary_key)
            wrong_shape(shape.name, row[0]);
        seen.insert(column);
    }
    for (const auto& c : shape.columns)
        if (!seen.count(c.name) && !(earlier && c.later))
            wrong_shape(shape.name, c.name);

    using Ref = std::tuple<std::string, std::string, std::string>;
    std::set<Ref> wanted;
    for (const auto& r : shape.references)
        wanted.emplace(r.column, r.table, r.on_delete);
    std::set<Ref> have;
    for (const auto& row : rows_of(db,
                                   "SELECT \"from\", \"table\", ifnull(\"to\", 'id'), on_delete "
                                   "FROM pragma_foreign_key_list(?1)",
                                   &name)) {
        const Ref ref{lower(row[0]), lower(row[1]), upper(row[3])};
        if (lower(row[2]) != "id" || !wanted.count(ref))
            wrong_shape(shape.name, row[0]);
        have.insert(ref);
    }
    // A missing reference is excused only when its column is missing too: a column that is there
    // must carry its reference even in an earlier file.
    for (const auto& ref : wanted)
        if (!have.count(ref) && !(earlier && !seen.count(std::get<0>(ref))))
            wrong_shape(shape.name, std::get<0>(ref));
}

}  // namespace

// Statements and backups on the connection must be finished first, or sqlite3_close returns
// SQLITE_BUSY and leaves it open.
void CloseRegisterFile::operator()(sqlite3* db) const { sqlite3_close(db); }

RegisterFile open_register_file(const std::string& path, bool read_only)
{
    sqlite3* raw = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error. NOMUTEX means that two threads must
    // not use the connection at the same time.
    const int flags = (read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // Owned before the result is checked, since SQLite usually gives a handle even for a failed
    // open; it holds the error and still has to be closed.
    RegisterFile db(raw);
    if (rc != SQLITE_OK)
        throw_db_error(raw, rc);
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, 5000);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // Defensive mode makes SQLite refuse ordinary SQL that would write to its internal tables
    // directly.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    return db;
}

void check_integrity(sqlite3* db, bool quick)
{
    // The check stops after 1000 problems, so the number in the message goes no higher. With 7
    // problems it lists five, then "...", and gives 7 as the count.
    const auto rows = rows_of(db, quick ? "PRAGMA quick_check(1000)" : "PRAGMA integrity_check(1000)");
    if (rows.size() == 1 && rows[0].at(0) == "ok")
        return;
    std::string lines;
    for (std::size_t i = 0; i < rows.size() && i < kShownProblems; ++i)
        lines += (i ? "\n" : "") + rows[i].at(0);
    if (rows.size() > kShownProblems)
        lines += "\n...";
    throw DbError(t("err_register_damaged", {{"n", std::to_string(rows.size())}, {"lines", lines}}), SQLITE_CORRUPT);
}

bool holds_no_table(sqlite3* db)
{
    return rows_of(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table'").at(0).at(0) == "0";
}

void check_tables(sqlite3* db, bool earlier)
{
    // A table a version added is no longer optional in a file of that version.
    const auto recorded = rows_of(db, "PRAGMA user_version");
    const int version = recorded.empty() ? 0 : std::atoi(recorded[0].at(0).c_str());
    for (const auto& shape : register_tables()) {
        const std::string name = shape.name;
        const auto kind = rows_of(db,
                                  "SELECT type, wr FROM pragma_table_list "
                                  "WHERE schema = 'main' AND lower(name) = lower(?1)",
                                  &name);
        if (kind.empty()) {
            // With `earlier`, a later table with `since` 2 may be missing from a file at version 1
            // but not at version 2; one with `since` 1 may be missing at any version.
            if (earlier && shape.later && (shape.since == 1 || version < shape.since))
                continue;
            throw DbError(t("err_register_no_table", {{"table", name}}), SQLITE_ERROR);
        }
        // `wr` is 1 for a WITHOUT ROWID table, which is refused along with views and virtual
        // tables.
        if (kind[0][0] != "table" || kind[0][1] != "0")
            throw DbError(t("err_register_not_table", {{"table", name}}), SQLITE_ERROR);
        check_columns(db, shape, earlier);
    }
}

std::vector<std::string> triggers_and_views(sqlite3* db)
{
    std::vector<std::string> names;
    for (const auto& row :
         rows_of(db, "SELECT type, name, sql FROM sqlite_schema WHERE type IN ('trigger', 'view') ORDER BY name")) {
        // The statement names the table: the same text is the same trigger.
        const auto own = register_triggers().find(row.at(1));
        if (row.at(0) == "trigger" && own != register_triggers().end() && own->second == row.at(2))
            continue;
        names.push_back(row.at(1));
    }
    return names;
}

void copy_register(sqlite3* from, const std::string& to)
{
    RegisterFile dst = open_register_file(to, false);
    sqlite3_backup* backup = sqlite3_backup_init(dst.get(), "main", from, "main");
    // SQLite records a failed backup start on the destination connection, so the error is read
    // there.
    if (!backup)
        throw_db_error(dst.get(), sqlite3_errcode(dst.get()));
    int rc;
    int waited_ms = 0;
    // A writer committing at that moment makes a step busy; it is tried
    // again, as a statement waits for a lock.
    while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        // Only the pauses are counted: after 100 of 50 ms the loop gives up, and the busy code
        // still in `rc` is raised below.
        if (waited_ms >= 5000)
            break;
        sqlite3_sleep(50);
        waited_ms += 50;
    }
    // Called before any throw, since it frees the backup whether or not the copy was completed.
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw_db_error(nullptr, rc == SQLITE_OK ? finished : rc);
    if (finished != SQLITE_OK)
        throw_db_error(dst.get(), finished);
    // The pages carry the source's journal mode; the copy is a file of its own.
    run_sql(dst.get(), "PRAGMA journal_mode = DELETE");
}

std::string register_file_state(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // An error while looking counts as a file being there: the state is then unknown, and the
    // answer is empty.
    for (const char* beside : {"-wal", "-journal"})
        if (fs::exists(fs_path(path + beside), ec) || ec)
            return {};
    const auto size = fs::file_size(fs_path(path), ec);
    if (ec)
        return {};
    const auto changed = fs::last_write_time(fs_path(path), ec);
    if (ec)
        return {};
    std::ifstream in(fs_path(path), std::ios::binary);
    char header[32] = {};
    // A file shorter than 32 bytes, an empty one included, has no full header to read and gives an
    // empty state.
    if (!in.read(header, sizeof header))
        return {};
    // Big-endian: the change counter at 24, the page count at 28.
    auto number_at = [&](int at) {
        std::uint32_t n = 0;
        // Bytes 0, 0, 1, 2 give 258. The cast to unsigned char keeps a byte above 127 from being
        // sign-extended over the higher bits.
        for (int i = 0; i < 4; ++i)
            n = (n << 8) | static_cast<unsigned char>(header[at + i]);
        return n;
    };
    // The spaces keep neighbouring numbers apart: 1 and 23 must not read like 12 and 3.
    return std::to_string(size) + " " + std::to_string(changed.time_since_epoch().count()) + " " +
           std::to_string(number_at(24)) + " " + std::to_string(number_at(28));
}

void run_sql(sqlite3* db, const char* sql) { rows_of(db, sql); }

}  // namespace bank_draft
