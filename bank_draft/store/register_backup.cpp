#include "register_backup.h"

#include "app_paths.h"
#include "clock.h"
#include "database.h"
#include "errors.h"
#include "register_file.h"
#include "schema.h"
#include "search_index.h"
#include "shared_reader.h"
#include "staging_file.h"
#include "translations.h"

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace bank_draft {
namespace {

namespace fs = std::filesystem;

// The register's columns that `table` of `src` holds (an earlier register
// lacks some); none when the table is absent.
std::vector<std::string> shared_columns(sqlite3* src, const TableShape& table)
{
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(src, "SELECT lower(name) FROM pragma_table_info(?1)", -1, &raw, nullptr);
    if (rc != SQLITE_OK)
        throw_db_error(src, rc);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(raw, sqlite3_finalize);
    sqlite3_bind_text(raw, 1, table.name, -1, SQLITE_STATIC);
    std::set<std::string> present;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        present.insert(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
    if (rc != SQLITE_DONE)
        throw_db_error(src, rc);
    std::vector<std::string> columns;
    for (const auto& c : table.columns)
        if (present.count(c.name))
            columns.emplace_back(c.name);
    return columns;
}

// Copies the rows of one table, every value as it is stored. Only the
// register's fixed table and column names are placed into the SQL.
void copy_rows(sqlite3* src, Connection& dst, const TableShape& table)
{
    const auto columns = shared_columns(src, table);
    if (columns.empty())
        return;
    std::string names, marks;
    for (const auto& c : columns) {
        names += (names.empty() ? "\"" : ", \"") + c + "\"";
        marks += marks.empty() ? "?" : ", ?";
    }
    const std::string select = "SELECT " + names + " FROM main.\"" + table.name + "\"";
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(src, select.c_str(), -1, &raw, nullptr);
    if (rc != SQLITE_OK)
        throw_db_error(src, rc);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> rows(raw, sqlite3_finalize);
    Statement insert =
        dst.prepare("INSERT INTO \"" + std::string(table.name) + "\" (" + names + ") VALUES (" + marks + ")");
    const int n = static_cast<int>(columns.size());
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i)
            if (int b = sqlite3_bind_value(insert.handle(), i + 1, sqlite3_column_value(raw, i)); b != SQLITE_OK)
                throw_db_error(dst.handle(), b);
        insert.step();
        sqlite3_reset(insert.handle());
    }
    if (rc != SQLITE_DONE)
        throw_db_error(src, rc);
}

// Identities stay never reused: the source's counters, where higher.
void copy_counters(sqlite3* src, Connection& dst)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(src, "SELECT lower(name), seq FROM sqlite_sequence WHERE typeof(seq) = 'integer'", -1, &raw,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return;  // no table of the register ever counted an identity
    }
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(raw, sqlite3_finalize);
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        const std::int64_t seq = sqlite3_column_int64(raw, 1);
        for (const auto& table : register_tables()) {
            if (name != table.name)
                continue;
            if (dst.execute("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?", {seq, name}) == 0)
                dst.execute("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)", {name, seq});
        }
    }
    if (rc != SQLITE_DONE)
        throw_db_error(src, rc);
}

// The register of `src` as data only, in a new file of the program's schema.
void import_register(sqlite3* src, const std::string& to)
{
    Connection dst(to);
    // A draft whose payee or drawer row is gone is kept as it was.
    dst.execute("PRAGMA foreign_keys = OFF");
    Transaction tx(dst);
    create_register(dst);
    for (const auto& table : register_tables())
        copy_rows(src, dst, table);
    copy_counters(src, dst);
    rewrite_dashed_dates(dst);
    dst.execute("DELETE FROM dashed_date_drafts");
    // Whatever index the source held is not taken over: built from the rows.
    build_search_index(dst);
    tx.commit();
}

// Reads back a copy the program wrote before it takes its name.
void check_written(const std::string& path)
{
    RegisterFile file = open_register_file(path, true);
    check_integrity(file.get(), false);
    check_tables(file.get(), false);
}

// The source's own fault, told apart from a failure of the replacement.
class Refused : public Error {
public:
    using Error::Error;
};

}  // namespace

std::string default_backup_name() { return "bank_drafts_" + now_text("%Y-%m-%d") + ".db"; }

void back_up_register_to(const std::string& db_path, const std::string& target)
{
    try {
        std::error_code ec;
        if (fs::equivalent(fs_path(target), fs_path(db_path), ec))
            throw Error(t("err_backup_onto_register", {{"path", target}}));
        StagingFile copy(db_path, target + ".part");
        {
            RegisterFile live = open_register_file(db_path, true);
            copy_register(live.get(), copy.path());
        }
        // The copy's search index caught up with what the register still
        // listed, so that the copy is complete as it is; the register itself
        // is only read.
        {
            Connection written(copy.path());
            refresh_search_index(written);
        }
        check_written(copy.path());
        copy.move_to(target);
    } catch (const std::exception& e) {
        throw Error(t("err_backup_failed", {{"path", target}, {"reason", std::string(e.what())}}));
    }
}

RestoreResult restore_register_from(const std::string& db_path, const std::string& source)
{
    auto refuse = [&](const std::string& reason) {
        return Refused(t("err_restore_refused", {{"path", source}, {"reason", reason}}));
    };
    auto failed = [](const std::string& reason) { return Error(t("err_restore_failed", {{"reason", reason}})); };

    RestoreResult result;
    // A FIFO or a device would hold the window while it is read.
    std::error_code ec;
    const auto status = fs::status(fs_path(source), ec);
    if (!fs::exists(status))
        throw refuse(t("err_register_no_file", {{"path", source}}));
    if (!fs::is_regular_file(status))
        throw refuse(t("err_register_not_regular", {{"path", source}}));

    RegisterFile src;
    try {
        src = open_register_file(source, true);
        check_integrity(src.get(), false);
        check_tables(src.get(), true);
        result.left_out = triggers_and_views(src.get());
    } catch (const std::exception& e) {
        throw refuse(e.what());
    }

    try {
        StagingFile incoming(db_path, db_path + ".restoring");
        try {
            import_register(src.get(), incoming.path());
        } catch (const IntegrityError& e) {
            throw refuse(e.what());  // rows the register's constraints refuse
        }
        src.reset();
        check_written(incoming.path());

        close_shared_reader();  // a file held open cannot be replaced everywhere
        RegisterFile holder = open_register_file(db_path, false);
        // A log beside the replaced file would be read into its successor.
        run_sql(holder.get(), "PRAGMA journal_mode = DELETE");
        // Held until the file is replaced: a writer waits, and then finds
        // the file it had open moved away instead of writing into a copy.
        // SQLite copies only from a connection that is not writing, hence
        // a second one to read through.
        run_sql(holder.get(), "BEGIN IMMEDIATE");
        RegisterFile live = open_register_file(db_path, true);
        result.kept = db_path + now_text(".backup_%Y%m%d%H%M%S");
        // Never over an older copy: that would lose the register it kept.
        if (fs::exists(fs_path(result.kept), ec))
            throw Error(t("err_copy_exists", {{"path", result.kept}}));
        {
            StagingFile dated(db_path, db_path + ".copying");
            copy_register(live.get(), dated.path());
            check_written(dated.path());
            dated.move_to(result.kept);
        }
        incoming.move_to(db_path);
    } catch (const Refused&) {
        throw;
    } catch (const std::exception& e) {
        throw failed(e.what());
    }
    return result;
}

}  // namespace bank_draft
