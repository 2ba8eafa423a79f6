#include "pg_register_backup.h"

#include "app_paths.h"
#include "database.h"
#include "errors.h"
#include "pg_connection.h"
#include "register_file.h"
#include "schema.h"
#include "search_index.h"
#include "staging_file.h"
#include "translations.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

namespace bank_draft {
namespace {

namespace fs = std::filesystem;

// Rows fetched from the server at a time: a register of a million drafts is
// never held in memory at once.
constexpr int kFetchRows = 2000;

std::string quoted_name(const char* name) { return std::string("\"") + name + "\""; }

std::string column_list(const TableShape& table)
{
    std::string names;
    for (const auto& c : table.columns)
        names += (names.empty() ? "" : ", ") + quoted_name(c.name);
    return names;
}

const char* key_column(const TableShape& table)
{
    for (const auto& c : table.columns)
        if (c.primary_key)
            return c.name;
    return table.columns.front().name;
}

// Every table of the register with every column of it, as the server's
// search path finds them; a missing one is named before anything is read.
void check_server_tables(PgConnection& server)
{
    for (const auto& table : register_tables()) {
        if (value_number(server
                             .query("SELECT count(*) FROM (SELECT to_regclass($1::text) AS t) q WHERE t IS NOT NULL",
                                    {std::string(table.name)})
                             .at(0)
                             .at(0)) == 0)
            throw DbError(
                t("err_pg_backup_no_table", {{"server", server.server()}, {"table", std::string(table.name)}}),
                pg_sqlstate("42P01"));
        std::set<std::string> present;
        for (const auto& row :
             server.query("SELECT attname::text FROM pg_attribute WHERE attrelid = to_regclass($1::text) "
                          "AND attnum > 0 AND NOT attisdropped",
                          {std::string(table.name)}))
            present.insert(value_text(row.at(0)));
        for (const auto& c : table.columns)
            if (!present.count(c.name))
                throw DbError(t("err_pg_backup_no_column", {{"server", server.server()},
                                                            {"table", std::string(table.name)},
                                                            {"column", std::string(c.name)}}),
                              pg_sqlstate("42703"));
    }
}

// What the copy is checked against: each table's rows, the sum of the
// drafts' finite amounts, and how many are infinite either way (which no sum
// can compare: infinity less infinity is no number).
struct Tally {
    std::vector<std::int64_t> rows;
    double amounts = 0;
    double infinite_up = 0;
    double infinite_down = 0;
};

void read_amounts(const Row& row, Tally& tally)
{
    tally.amounts = value_number(row.at(0));
    tally.infinite_up = value_number(row.at(1));
    tally.infinite_down = value_number(row.at(2));
}

Tally server_tally(PgConnection& server)
{
    Tally tally;
    for (const auto& table : register_tables())
        tally.rows.push_back(static_cast<std::int64_t>(
            value_number(server.query("SELECT count(*) FROM " + quoted_name(table.name)).at(0).at(0))));
    read_amounts(server.query("SELECT sum(amount) FILTER (WHERE amount > '-Infinity' AND amount < 'Infinity'), "
                              "count(*) FILTER (WHERE amount = 'Infinity'), "
                              "count(*) FILTER (WHERE amount = '-Infinity') FROM drafts")
                     .at(0),
                 tally);
    return tally;
}

Tally file_tally(Connection& file)
{
    Tally tally;
    for (const auto& table : register_tables())
        tally.rows.push_back(
            std::get<std::int64_t>(file.query("SELECT count(*) FROM " + quoted_name(table.name)).at(0).at(0)));
    // 9e999 reads as infinity.
    read_amounts(file.query("SELECT total(amount) FILTER (WHERE amount > -9e999 AND amount < 9e999), "
                            "count(*) FILTER (WHERE amount = 9e999), count(*) FILTER (WHERE amount = -9e999) "
                            "FROM drafts")
                     .at(0),
                 tally);
    return tally;
}

// The two sides add up their amounts in another order: equal within what
// that order changes, far below a millime.
bool same_tally(const Tally& a, const Tally& b)
{
    return a.rows == b.rows && a.infinite_up == b.infinite_up && a.infinite_down == b.infinite_down &&
           std::fabs(a.amounts - b.amounts) <= std::max(1e-6, 1e-12 * std::fabs(a.amounts));
}

class Progress {
public:
    Progress(const ServerBackupProgress& report, std::int64_t rows)
        : report_(report), rows_(std::max<std::int64_t>(rows, 1))
    {
    }
    void copied(std::int64_t rows)
    {
        copied_ += rows;
        if (report_)
            report_(copied_, 2 * rows_);
    }
    SearchBuildProgress indexing() const
    {
        if (!report_)
            return {};
        return [this](std::int64_t done, std::int64_t total) { report_(rows_ + done * rows_ / total, 2 * rows_); };
    }

private:
    const ServerBackupProgress& report_;
    std::int64_t rows_;
    std::int64_t copied_ = 0;
};

// Copies one table through a cursor of the snapshot, every value bound.
void copy_table(PgConnection& server, Connection& file, const TableShape& table, Progress& progress)
{
    const std::string names = column_list(table);
    std::string marks;
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        marks += marks.empty() ? "?" : ", ?";
    Statement insert =
        file.prepare("INSERT INTO " + quoted_name(table.name) + " (" + names + ") VALUES (" + marks + ")");
    server.execute("DECLARE velmora_backup NO SCROLL CURSOR FOR SELECT " + names + " FROM " + quoted_name(table.name) +
                   " ORDER BY " + quoted_name(key_column(table)));
    for (;;) {
        PgResult batch = server.exec("FETCH " + std::to_string(kFetchRows) + " FROM velmora_backup");
        const int rows = batch.rows();
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < batch.columns(); ++c)
                insert.bind(c + 1, batch.value(r, c));
            insert.step();
            sqlite3_reset(insert.handle());
        }
        progress.copied(rows);
        if (rows < kFetchRows)
            break;
    }
    server.execute("CLOSE velmora_backup");
}

// Ids stay never reused in the file: a server's counter past its highest
// row (rows deleted there) is carried over where the server lets it be read.
void copy_server_counters(PgConnection& server, Connection& file)
{
    for (const auto& table : register_tables()) {
        if (std::string(key_column(table)) != "id")
            continue;
        const Value last = server
                               .query(
                                   "SELECT CASE WHEN s IS NOT NULL AND has_sequence_privilege(s, 'SELECT,USAGE') "
                                   "THEN pg_sequence_last_value(s) END "
                                   "FROM (SELECT pg_get_serial_sequence($1::text, 'id')::regclass AS s) q",
                                   {std::string(table.name)})
                               .at(0)
                               .at(0);
        if (!std::holds_alternative<std::int64_t>(last))
            continue;
        const std::string name = table.name;
        if (file.execute("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?", {last, name}) == 0)
            file.execute("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)", {name, last});
    }
}

// The file takes its name only if no file bears it: a link is made or not
// at all. Where the file system has no links, the name is looked at first.
void place_backup(StagingFile& copy, const std::string& target)
{
    std::error_code ec;
    fs::create_hard_link(fs_path(copy.path()), fs_path(target), ec);
    if (!ec)
        return;  // the staging name goes with `copy`
    std::error_code exists_ec;
    if (ec == std::errc::file_exists || fs::exists(fs_path(target), exists_ec) ||
        fs::is_symlink(fs_path(target), exists_ec))
        throw Error(t("err_copy_exists", {{"path", target}}));
    copy.move_to(target);
}

void write_backup(PgConnection& server, const std::string& target, const ServerBackupProgress& report)
{
    std::error_code ec;
    if (fs::exists(fs_path(target), ec) || fs::is_symlink(fs_path(target), ec))
        throw Error(t("err_copy_exists", {{"path", target}}));
    StagingFile copy(target, target + ".part");
    Tally expected;
    {
        PgTransaction snapshot(server);
        server.execute("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
        check_server_tables(server);
        expected = server_tally(server);
        std::int64_t total = 0;
        for (auto n : expected.rows)
            total += n;
        Progress progress(report, total);

        Connection file(copy.path());
        // A draft whose payee or drawer the server no longer holds is kept as
        // it is there.
        file.execute("PRAGMA foreign_keys = OFF");
        Transaction tx(file);
        create_register(file);
        for (const auto& table : register_tables())
            copy_table(server, file, table, progress);
        copy_server_counters(server, file);
        snapshot.commit();
        rewrite_dashed_dates(file);
        file.execute("DELETE FROM dashed_date_drafts");
        build_search_index(file, progress.indexing());
        tx.commit();
    }
    {
        Connection file(copy.path());
        if (!same_tally(expected, file_tally(file)))
            throw DbError(t("err_pg_backup_mismatch"), SQLITE_MISMATCH);
    }
    {
        RegisterFile written = open_register_file(copy.path(), true);
        check_integrity(written.get(), false);
        check_tables(written.get(), false);
    }
    place_backup(copy, target);
}

}  // namespace

void back_up_server_register(PgConnection& server, const std::string& target, const ServerBackupProgress& progress)
{
    auto wrapped = [&](const std::exception& e) {
        return t("err_backup_failed", {{"path", target}, {"reason", std::string(e.what())}});
    };
    try {
        write_backup(server, target, progress);
    } catch (const IntegrityError& e) {
        throw IntegrityError(wrapped(e), e.code());
    } catch (const DbError& e) {
        throw DbError(wrapped(e), e.code());
    } catch (const std::exception& e) {
        throw Error(wrapped(e));
    }
}

}  // namespace bank_draft
