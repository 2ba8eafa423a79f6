#include "pg_register_move.h"

#include "app_paths.h"
#include "database.h"
#include "errors.h"
#include "pg_connection.h"
#include "pg_schema.h"
#include "register_file.h"
#include "schema.h"
#include "translations.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace bank_draft {
namespace {

namespace fs = std::filesystem;

constexpr int PG_MOVE_NOT_EMPTY = pg_sqlstate("55000");
constexpr int PG_MOVE_BAD_VALUE = pg_sqlstate("22000");
constexpr int PG_MOVE_DISAGREES = pg_sqlstate("XX001");

// Rows a statement carries: few statements, far below the server's 65535
// parameters.
constexpr std::size_t MOVE_PARAMS_PER_INSERT = 16000;
constexpr std::int64_t MOVE_PROGRESS_EVERY = 4096;

// Our own refusals, passed on as they are; the server's failures are told
// as a failed move.
class MoveRefused : public DbError {
public:
    using DbError::DbError;
};

using MoveStatement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

MoveStatement move_prepare(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* raw = nullptr;
    if (int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr); rc != SQLITE_OK) {
        sqlite3_finalize(raw);
        throw_db_error(db, rc);
    }
    return MoveStatement(raw, sqlite3_finalize);
}

// The file's one read: everything read between its start and its end sees
// the same committed state, whatever another program writes meanwhile.
class MoveReadTransaction {
public:
    explicit MoveReadTransaction(sqlite3* db) : db_(db) { run_sql(db_, "BEGIN"); }
    ~MoveReadTransaction() { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }
    MoveReadTransaction(const MoveReadTransaction&) = delete;
    MoveReadTransaction& operator=(const MoveReadTransaction&) = delete;

private:
    sqlite3* db_;
};

enum class MoveKind { integer, real, text };

struct MoveColumn {
    std::string name;
    MoveKind kind;
};

// A table as the file holds it: the register's columns it has, its key first.
struct MoveTable {
    std::string name;
    std::vector<MoveColumn> columns;
    bool present = false;
};

MoveKind move_kind(const char* declared)
{
    const std::string type = declared;
    if (type == "INTEGER")
        return MoveKind::integer;
    if (type == "REAL")
        return MoveKind::real;
    return MoveKind::text;
}

MoveTable move_table(sqlite3* db, const TableShape& shape)
{
    auto st = move_prepare(db, "SELECT lower(name) FROM pragma_table_info(?1)");
    sqlite3_bind_text(st.get(), 1, shape.name, -1, SQLITE_STATIC);
    std::set<std::string> present;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
        present.insert(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    if (rc != SQLITE_DONE)
        throw_db_error(db, rc);
    MoveTable table{shape.name, {}, !present.empty()};
    for (const auto& c : shape.columns)
        if (c.primary_key)
            table.columns.insert(table.columns.begin(), {c.name, move_kind(c.type)});
        else if (present.count(c.name))
            table.columns.push_back({c.name, move_kind(c.type)});
    return table;
}

std::string move_quoted(const std::string& name) { return "\"" + name + "\""; }

std::string move_column_list(const MoveTable& table)
{
    std::string out;
    for (const auto& c : table.columns)
        out += (out.empty() ? "" : ", ") + move_quoted(c.name);
    return out;
}

// The exact sum of 64-bit integers, in two halves that cannot overflow
// below two billion rows: the high 32 bits (signed) and the low 32 bits.
struct MoveSum {
    std::int64_t high = 0;
    std::int64_t low = 0;
    void add(std::int64_t v)
    {
        high += v >> 32;
        low += v & 0xFFFFFFFF;
    }
};

// What the check compares, per table: the rows, and per column the sum of
// its integers (exact), of its reals (added in key order, as the server adds
// them below) or of the bytes of its texts. A sum of reals misses a change
// that a large or infinite value absorbs: their bits are summed too, as
// integers, which misses none.
struct MoveFigures {
    std::int64_t rows = 0;
    std::vector<std::int64_t> values;  // per column, those not NULL
    std::vector<MoveSum> integers;
    std::vector<double> reals;
    std::vector<MoveSum> real_bits;
    std::vector<std::int64_t> text_bytes;
};

std::int64_t move_bits(double d)
{
    std::int64_t bits;
    static_assert(sizeof bits == sizeof d);
    std::memcpy(&bits, &d, sizeof d);
    return bits;
}

[[noreturn]] void move_bad_value(const MoveTable& table, const MoveColumn& column, sqlite3_stmt* st)
{
    const char* key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    throw MoveRefused(
        t("err_pg_move_value", {{"table", table.name}, {"column", column.name}, {"id", std::string(key ? key : "")}}),
        PG_MOVE_BAD_VALUE);
}

// Column `i` of the current row as the server's column takes it, noted in
// the figures; a value it could not keep as it is is refused.
Value move_value(const MoveTable& table, std::size_t i, sqlite3_stmt* st, MoveFigures& figures, std::size_t slot)
{
    const MoveColumn& column = table.columns[i];
    const int col = static_cast<int>(i);
    const int type = sqlite3_column_type(st, col);
    if (type == SQLITE_NULL)
        return std::monostate{};
    ++figures.values[i];
    switch (column.kind) {
        case MoveKind::integer:
            if (type != SQLITE_INTEGER)
                move_bad_value(table, column, st);
            figures.integers[slot].add(sqlite3_column_int64(st, col));
            return std::int64_t{sqlite3_column_int64(st, col)};
        case MoveKind::real:
            if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
                move_bad_value(table, column, st);
            figures.reals[slot] += sqlite3_column_double(st, col);
            figures.real_bits[slot].add(move_bits(sqlite3_column_double(st, col)));
            return sqlite3_column_double(st, col);
        case MoveKind::text:
            break;
    }
    if (type == SQLITE_BLOB)
        move_bad_value(table, column, st);
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    const int bytes = sqlite3_column_bytes(st, col);
    // The server's text ends at a NUL, which a file's text may hold.
    if (!text || std::memchr(text, '\0', static_cast<std::size_t>(bytes)))
        move_bad_value(table, column, st);
    figures.text_bytes[slot] += bytes;
    return std::string(text, static_cast<std::size_t>(bytes));
}

MoveFigures move_empty_figures(const MoveTable& table)
{
    MoveFigures f;
    f.values.assign(table.columns.size(), 0);
    for (const auto& c : table.columns) {
        if (c.kind == MoveKind::integer)
            f.integers.emplace_back();
        else if (c.kind == MoveKind::real) {
            f.reals.push_back(0.0);
            f.real_bits.emplace_back();
        } else
            f.text_bytes.push_back(0);
    }
    return f;
}

class MoveCounter {
public:
    MoveCounter(const MoveProgress& progress, std::int64_t total) : progress_(progress), total_(total)
    {
        if (progress_)
            progress_(0, total_);
    }
    void add(std::int64_t rows)
    {
        done_ += rows;
        if (progress_ && done_ / MOVE_PROGRESS_EVERY != told_ / MOVE_PROGRESS_EVERY) {
            told_ = done_;
            progress_(done_, total_);
        }
    }
    void finish()
    {
        if (progress_ && told_ != done_)
            progress_(done_, total_);
    }

private:
    const MoveProgress& progress_;
    std::int64_t total_;
    std::int64_t done_ = 0;
    std::int64_t told_ = 0;
};

// Copies one table's rows in multi-row INSERTs, the values bound; returns
// the figures of what it read and the highest key.
// A restore gives every row of a table that counts saves `row_version`;
// a move leaves the server's default.
MoveFigures move_rows(sqlite3* db, PgConnection& server, const MoveTable& table, MoveCounter& counter,
                      std::int64_t& highest_key, std::optional<std::int64_t> row_version)
{
    MoveFigures figures = move_empty_figures(table);
    const std::string read_columns = move_column_list(table);
    const std::string columns = read_columns + (row_version ? ", row_version" : "");
    auto st = move_prepare(db, "SELECT " + read_columns + " FROM main." + move_quoted(table.name) + " ORDER BY 1");
    const std::size_t read_width = table.columns.size();
    const std::size_t width = read_width + (row_version ? 1 : 0);
    const std::size_t per_insert = std::max<std::size_t>(1, MOVE_PARAMS_PER_INSERT / width);
    // The slot of each column among the figures of its kind.
    std::vector<std::size_t> slots;
    std::size_t n_int = 0, n_real = 0, n_text = 0;
    for (const auto& c : table.columns)
        slots.push_back(c.kind == MoveKind::integer ? n_int++ : c.kind == MoveKind::real ? n_real++ : n_text++);

    const Value version_value = row_version.value_or(0);
    std::vector<Value> params;
    params.reserve(per_insert * width);
    auto flush = [&] {
        if (params.empty())
            return;
        const std::size_t rows = params.size() / width;
        std::string sql = "INSERT INTO " + move_quoted(table.name) + " (" + columns + ") VALUES ";
        std::size_t mark = 0;
        for (std::size_t r = 0; r < rows; ++r) {
            sql += r ? ", (" : "(";
            for (std::size_t c = 0; c < width; ++c)
                sql += (c ? ", $" : "$") + std::to_string(++mark);
            sql += ")";
        }
        server.execute(sql, params);
        params.clear();
        counter.add(static_cast<std::int64_t>(rows));
    };
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        for (std::size_t i = 0; i < read_width; ++i)
            params.push_back(move_value(table, i, st.get(), figures, slots[i]));
        if (row_version)
            params.push_back(version_value);
        if (const auto* key = std::get_if<std::int64_t>(&params[params.size() - width]))
            highest_key = std::max(highest_key, *key);
        ++figures.rows;
        if (params.size() >= per_insert * width)
            flush();
    }
    if (rc != SQLITE_DONE)
        throw_db_error(db, rc);
    flush();
    return figures;
}

bool move_same_real(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Throws unless the server's copy of `table` gives the figures of the file.
void move_check(PgConnection& server, const MoveTable& table, const MoveFigures& file)
{
    const std::string key = move_quoted(table.columns.front().name);
    std::string sql = "SELECT count(*)";
    for (const auto& c : table.columns) {
        const std::string q = move_quoted(c.name);
        sql += ", count(" + q + ")";
        if (c.kind == MoveKind::integer)
            sql += ", coalesce(sum(" + q + " >> 32), 0), coalesce(sum(" + q + " & 4294967295), 0)";
        else if (c.kind == MoveKind::real) {
            // The double's IEEE bits, big-endian from float8send, as a bigint.
            const std::string bits = "('x' || encode(float8send(" + q + "), 'hex'))::bit(64)::bigint";
            sql += ", coalesce(sum(" + q + " ORDER BY " + key + "), 0), coalesce(sum(" + bits +
                   " >> 32), 0), coalesce(sum(" + bits + " & 4294967295), 0)";
        } else
            sql += ", coalesce(sum(octet_length(" + q + ")), 0)";
    }
    const Row got = server.query(sql + " FROM " + move_quoted(table.name)).at(0);
    bool same = got.at(0) == Value(file.rows);
    std::size_t i_int = 0, i_real = 0, i_text = 0;
    std::size_t at = 1;
    // The figures come in the order the query above asks for them.
    auto next = [&]() -> const Value& { return got.at(at++); };
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        same = (next() == Value(file.values[c])) && same;
        switch (table.columns[c].kind) {
            case MoveKind::integer: {
                const MoveSum& sum = file.integers[i_int++];
                same = (next() == Value(sum.high)) && same;
                same = (next() == Value(sum.low)) && same;
                break;
            }
            case MoveKind::real: {
                const double* d = std::get_if<double>(&next());
                same = d && move_same_real(*d, file.reals[i_real]) && same;
                const MoveSum& bits = file.real_bits[i_real++];
                same = (next() == Value(bits.high)) && same;
                same = (next() == Value(bits.low)) && same;
                break;
            }
            case MoveKind::text:
                same = (next() == Value(file.text_bytes[i_text++])) && same;
                break;
        }
    }
    if (!same)
        throw MoveRefused(t("err_pg_move_mismatch", {{"table", table.name}}), PG_MOVE_DISAGREES);
}

// The ids AUTOINCREMENT handed out, which the file never gives again even
// when their rows are gone.
std::map<std::string, std::int64_t> move_counters(sqlite3* db)
{
    std::map<std::string, std::int64_t> out;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT lower(name), seq FROM sqlite_sequence WHERE typeof(seq) = 'integer'", -1, &raw,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return out;  // no table ever counted an identity
    }
    MoveStatement st(raw, sqlite3_finalize);
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        out[reinterpret_cast<const char*>(sqlite3_column_text(raw, 0))] = sqlite3_column_int64(raw, 1);
    if (rc != SQLITE_DONE)
        throw_db_error(db, rc);
    return out;
}

std::int64_t move_count(sqlite3* db, const MoveTable& table)
{
    auto st = move_prepare(db, "SELECT count(*) FROM main." + move_quoted(table.name));
    if (int rc = sqlite3_step(st.get()); rc != SQLITE_ROW)
        throw_db_error(db, rc);
    return sqlite3_column_int64(st.get(), 0);
}

// The dashed dates an earlier program wrote, with slashes, as the file's
// own start rewrites them (rewrite_dashed_dates): the characters and
// lengths bound, only fixed column names in the SQL.
void move_rewrite_dashed_dates(PgConnection& server)
{
    for (const std::string c : {"date", "due_date", "invoice_date", "created_at", "updated_at"})
        server.execute("UPDATE drafts SET " + c + " = replace(substr(" + c + ", 1, $3), $1, $2) || substr(" + c +
                           ", $3 + 1) WHERE substr(" + c + ", 3, 1) = $1 AND length(" + c + ") IN ($3, $4)",
                       {std::string("-"), std::string("/"), std::int64_t{10}, std::int64_t{19}});
}

RegisterFile move_open_source(const std::string& path, const char* refusal_key)
{
    auto refuse = [&](const std::string& reason) {
        return MoveRefused(t(refusal_key, {{"path", path}, {"reason", reason}}), SQLITE_CANTOPEN);
    };
    // A FIFO or a device would hold the move while it is read.
    std::error_code ec;
    const auto status = fs::status(fs_path(path), ec);
    if (!fs::exists(status))
        throw refuse(t("err_register_no_file", {{"path", path}}));
    if (!fs::is_regular_file(status))
        throw refuse(t("err_register_not_regular", {{"path", path}}));
    try {
        return open_register_file(path, true);
    } catch (const std::exception& e) {
        throw refuse(e.what());
    }
}

// What the server's register held before a restore empties it: the
// highest row_version of each table that counts saves, and the last id each
// identity gave.
struct MoveReplaced {
    std::map<std::string, std::int64_t> versions;
    std::map<std::string, std::int64_t> identities;
};

MoveReplaced move_empty_register(PgConnection& server)
{
    MoveReplaced replaced;
    for (const Row& row : server.query("SELECT table_name::text FROM information_schema.columns WHERE table_schema = "
                                       "current_schema() AND column_name = 'row_version'")) {
        const std::string table = value_text(row.at(0));
        const Row highest = server.query("SELECT coalesce(max(row_version), 0) FROM " + move_quoted(table)).at(0);
        replaced.versions[table] = std::get<std::int64_t>(highest.at(0));
    }
    for (const Row& row : server.query("SELECT table_name::text FROM information_schema.columns WHERE table_schema = "
                                       "current_schema() AND column_name = 'id' AND is_identity = 'YES'")) {
        const std::string table = value_text(row.at(0));
        // Rows written with their own ids leave the identity behind them.
        const Row last = server
                             .query(
                                 "SELECT greatest(coalesce(pg_sequence_last_value(pg_get_serial_sequence($1, "
                                 "'id')::regclass), 0), coalesce((SELECT max(id) FROM " +
                                     move_quoted(table) + "), 0))",
                                 {table})
                             .at(0);
        replaced.identities[table] = std::get<std::int64_t>(last.at(0));
    }
    // Those that refer to others first.
    const auto& names = pg_register_table_names();
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        server.execute("DELETE FROM " + move_quoted(*it));
    return replaced;
}

enum class MoveTarget { empty_only, replace_rows, restore_into_empty };

// A restore's failures are told as a restore's.
const char* move_failed_key(MoveTarget target)
{
    return target == MoveTarget::empty_only ? "err_pg_move_failed" : "err_pg_restore_failed";
}
const char* move_source_key(MoveTarget target)
{
    return target == MoveTarget::empty_only ? "err_pg_move_source" : "err_pg_restore_source";
}

MovedRegister move_into_server(const std::string& sqlite_path, PgConnection& server, const MoveProgress& progress,
                               const PgMoveHooks& hooks, MoveTarget target)
{
    RegisterFile file = move_open_source(sqlite_path, move_source_key(target));
    MoveReadTransaction read(file.get());
    std::vector<MoveTable> tables;
    try {
        check_integrity(file.get(), false);
        check_tables(file.get(), true);
        for (const auto& shape : register_tables())
            tables.push_back(move_table(file.get(), shape));
    } catch (const std::exception& e) {
        throw MoveRefused(t(move_source_key(target), {{"path", sqlite_path}, {"reason", std::string(e.what())}}),
                          SQLITE_CORRUPT);
    }
    std::int64_t total = 0;
    std::map<std::string, std::int64_t> counts;
    for (const auto& table : tables)
        if (table.present)
            total += counts[table.name] = move_count(file.get(), table);
    const auto counters = move_counters(file.get());

    bring_pg_schema_up_to_date(server);
    MovedRegister moved;
    try {
        PgTransaction tx(server);
        // No clerk writes into the register while it is filled, nor another move.
        std::string names;
        for (const auto& name : pg_register_table_names())
            names += (names.empty() ? "" : ", ") + move_quoted(name);
        server.execute("LOCK TABLE " + names + " IN EXCLUSIVE MODE");
        MoveReplaced replaced;
        if (target == MoveTarget::replace_rows) {
            replaced = move_empty_register(server);
        } else {
            for (const auto& name : pg_register_table_names())
                if (!server.query("SELECT 1 FROM " + move_quoted(name) + " LIMIT 1").empty())
                    throw MoveRefused(t("err_pg_move_not_empty", {{"table", name}}), PG_MOVE_NOT_EMPTY);
            if (target == MoveTarget::restore_into_empty)
                replaced = move_empty_register(server);
        }
        const bool restoring = target != MoveTarget::empty_only;

        MoveCounter counter(progress, total);
        std::vector<std::pair<const MoveTable*, MoveFigures>> figures;
        for (const auto& table : tables) {
            if (!table.present) {
                moved.rows.emplace_back(table.name, 0);
                continue;
            }
            std::int64_t highest = 0;
            std::optional<std::int64_t> version;
            if (const auto v = replaced.versions.find(table.name); restoring && v != replaced.versions.end())
                version = v->second + 1;
            figures.emplace_back(&table, move_rows(file.get(), server, table, counter, highest, version));
            moved.rows.emplace_back(table.name, figures.back().second.rows);
            // SQLite's own count, against the rows the copy went through.
            if (figures.back().second.rows != counts[table.name])
                throw MoveRefused(t("err_pg_move_mismatch", {{"table", table.name}}), PG_MOVE_DISAGREES);
            if (const auto it = counters.find(table.name); it != counters.end())
                highest = std::max(highest, it->second);
            // An id the replaced register gave is not given again.
            if (const auto it = replaced.identities.find(table.name); it != replaced.identities.end())
                highest = std::max(highest, it->second);
            // A table keyed by another's id has no identity of its own.
            const bool identity = table.columns.front().name == "id";
            if (identity && highest >= 1)
                server.query("SELECT setval(pg_get_serial_sequence($1, 'id'), $2)", {table.name, highest});
        }
        counter.finish();
        move_rewrite_dashed_dates(server);
        if (hooks.before_check)
            hooks.before_check(server);
        for (const auto& [table, file_figures] : figures)
            move_check(server, *table, file_figures);
        tx.commit();
    } catch (const MoveRefused&) {
        throw;
    } catch (const IntegrityError& e) {
        throw IntegrityError(t(move_failed_key(target), {{"reason", std::string(e.what())}}), e.code());
    } catch (const DbError& e) {
        throw DbError(t(move_failed_key(target), {{"reason", std::string(e.what())}}), e.code());
    }
    return moved;
}

}  // namespace

MovedRegister move_register_to_server(const std::string& sqlite_path, PgConnection& server,
                                      const MoveProgress& progress, const PgMoveHooks& hooks)
{
    return move_into_server(sqlite_path, server, progress, hooks, MoveTarget::empty_only);
}

MovedRegister restore_server_register_from(const std::string& source, PgConnection& server, bool replace,
                                           const MoveProgress& progress, const PgMoveHooks& hooks)
{
    return move_into_server(source, server, progress, hooks,
                            replace ? MoveTarget::replace_rows : MoveTarget::restore_into_empty);
}

PgRegisterFill pg_register_fill(PgConnection& server)
{
    bring_pg_schema_up_to_date(server);
    PgRegisterFill fill;
    for (const auto& name : pg_register_table_names())
        if (!server.query("SELECT 1 FROM " + move_quoted(name) + " LIMIT 1").empty())
            fill.empty = false;
    fill.drafts = std::get<std::int64_t>(server.query("SELECT count(*) FROM drafts").at(0).at(0));
    return fill;
}

}  // namespace bank_draft
