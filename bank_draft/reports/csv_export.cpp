#include "csv_export.h"

#include "atomic_file.h"
#include "draft_rows.h"
#include "errors.h"
#include "query_cancel.h"
#include "store/cancel_scope.h"
#include "store/row_scan.h"
#include "store/database.h"
#include "store/draft_view.h"
#include "store/pg_connection.h"
#include "translations.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <ostream>

namespace bank_draft {

namespace {

// A plain loop: find_first_of looks each byte up in the set with memchr,
// which cost a fifth of a large export.
bool needs_quotes(std::string_view text)
{
    for (const char c : text)
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return true;
    return false;
}

void append_field(std::string& line, std::string_view text)
{
    if (!needs_quotes(text)) {
        line.append(text);
        return;
    }
    line += '"';
    for (char c : text) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

// A spreadsheet runs a cell beginning with one of these as a formula.
bool starts_like_formula(std::string_view text)
{
    return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

void append_text_field(std::string& line, std::string_view text)
{
    if (!starts_like_formula(text)) {
        append_field(line, text);
        return;
    }
    std::string guarded = "'";
    guarded.append(text);
    append_field(line, guarded);
}

// The numeric columns are written as numbers, a negative amount included.
bool is_numeric_column(int i)
{
    static const int id = static_cast<int>(*DraftView::index_of("id"));
    static const int amount = static_cast<int>(*DraftView::index_of("amount"));
    return i == id || i == amount;
}

}  // namespace

std::string csv_text_field(std::string_view text)
{
    std::string out;
    append_text_field(out, text);
    return out;
}

std::string csv_field(std::string_view text)
{
    std::string out;
    append_field(out, text);
    return out;
}

void write_csv_record(std::ostream& out, const std::vector<Value>& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        append_field(line, value_text(fields[i]));
    }
    line += "\r\n";
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

namespace {

// One draft's record, appended to `line`.
void append_draft_row(std::string& line, RowScan& scan)
{
    static const int columns = static_cast<int>(DraftView::KEYS.size());
    for (int i = 0; i < columns; ++i) {
        if (i > 0)
            line += ',';
        // An amount that is not a finite number is whatever text the file
        // held: guarded as any text is.
        if (is_numeric_column(i) && !std::isnan(scan.amount(i)))
            append_field(line, scan.text(i));
        else
            append_text_field(line, scan.text(i));
    }
    line += "\r\n";
}

void write_header(std::ostream& out)
{
    std::vector<Value> header;
    for (auto key : DraftView::KEYS)
        header.emplace_back(std::string(key));
    write_csv_record(out, header);
}

std::size_t count_drafts(Connection& conn)
{
    RowScan count(conn, "SELECT count(*) FROM drafts");
    return count.next() ? static_cast<std::size_t>(count.integer(0).value_or(0)) : 0;
}

void stop_if_cancelled(const ExportProgress& progress)
{
    if (progress.cancel)
        progress.cancel->throw_if_cancelled();
}

// A block of the register: the drafts whose id lies in one span of
// EXPORT_STEP ids, formatted by one of the helpers.
struct Block {
    std::string text;
    std::size_t drafts = 0;
    bool ready = false;
};

// The export over several connections: helper threads format blocks of ids
// in turn while this thread writes them out in order. At most a few blocks
// per helper wait in memory, so that memory stays flat whatever the size.
// The caller holds a read of the register until the helpers have begun
// theirs, so that no write can land between them: all read one state of
// the file. On a server the helpers take up the caller's snapshot
// (`server_snapshot`, which pg_export_snapshot() named) instead.
std::size_t write_in_blocks(const std::string& db_path, std::ostream& out,
                            const ExportProgress& progress, std::int64_t lowest, std::int64_t highest,
                            std::size_t total, const std::string& server_snapshot)
{
    const std::size_t helpers = static_cast<std::size_t>(progress.threads);
    const std::int64_t span = static_cast<std::int64_t>(EXPORT_STEP);
    const auto blocks = static_cast<std::size_t>((highest - lowest) / span + 1);
    const std::size_t window = 2 * helpers;  // blocks formatted ahead of the writer
    std::vector<Block> ring(window);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next_to_write = 0;
    std::size_t started = 0;
    bool stop = false;
    std::exception_ptr failure;
    std::vector<std::unique_ptr<QueryCancel>> cancels;
    for (std::size_t h = 0; h < helpers; ++h)
        cancels.push_back(std::make_unique<QueryCancel>());

    const auto helper = [&](std::size_t h) {
        try {
            Connection own(db_path);
            const CancelScope scope(*cancels[h], own);
            Transaction snapshot(own);
            if (own.is_server()) {
                own.execute("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
                // The command takes no parameter; the name is the server's
                // own, checked to be of its characters only.
                own.execute("SET TRANSACTION SNAPSHOT '" + server_snapshot + "'");
            } else {
                RowScan first(own, "SELECT 1 FROM drafts LIMIT 1");  // takes the read lock now
                first.next();
            }
            {
                std::lock_guard lock(mutex);
                ++started;
            }
            changed.notify_all();
            const std::string sql = std::string(DRAFT_VIEW_SELECT) + " WHERE d.id BETWEEN ?1 AND ?2 ORDER BY d.id";
            for (std::size_t b = h; b < blocks; b += helpers) {
                {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return stop || b < next_to_write + window; });
                    if (stop)
                        return;
                }
                cancels[h]->throw_if_cancelled();
                Block block;
                const std::int64_t first = lowest + static_cast<std::int64_t>(b) * span;
                RowScan scan(own, sql, {Value{first}, Value{first + span - 1}});
                while (scan.next()) {
                    append_draft_row(block.text, scan);
                    ++block.drafts;
                }
                block.ready = true;
                {
                    std::lock_guard lock(mutex);
                    ring[b % window] = std::move(block);
                }
                changed.notify_all();
            }
        } catch (...) {
            std::lock_guard lock(mutex);
            if (!failure && !stop)
                failure = std::current_exception();
            stop = true;
            ++started;  // counted, so that the writer does not wait for it
            changed.notify_all();
        }
    };

    std::vector<std::thread> threads;
    // Stops and joins the helpers on every way out, an exception included.
    struct Join {
        std::vector<std::thread>& threads;
        std::vector<std::unique_ptr<QueryCancel>>& cancels;
        std::mutex& mutex;
        std::condition_variable& changed;
        bool& stop;
        ~Join()
        {
            {
                std::lock_guard lock(mutex);
                stop = true;
            }
            for (auto& c : cancels)
                c->cancel();
            changed.notify_all();
            for (auto& t : threads)
                t.join();
        }
    } join{threads, cancels, mutex, changed, stop};
    for (std::size_t h = 0; h < helpers; ++h)
        threads.emplace_back(helper, h);
    {
        // The helpers hold their reads: this one's may end.
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return started == helpers; });
    }
    write_header(out);
    std::size_t n = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        Block block;
        {
            std::unique_lock lock(mutex);
            // A cancel is looked at meanwhile: a helper may wait on the file.
            const auto arrived = [&] { return failure || stop || ring[b % window].ready; };
            while (!changed.wait_for(lock, std::chrono::milliseconds(50), arrived))
                if (progress.cancel && progress.cancel->cancelled())
                    throw QueryCancelled();
            if (failure)
                std::rethrow_exception(failure);
            if (stop)
                break;
            block = std::move(ring[b % window]);
            ring[b % window] = Block{};
            ++next_to_write;
        }
        changed.notify_all();
        out.write(block.text.data(), static_cast<std::streamsize>(block.text.size()));
        n += block.drafts;
        stop_if_cancelled(progress);
        if (progress.step)
            progress.step(n, std::max(n, total));
    }
    return n;
}

}  // namespace

namespace {

// The header and every draft, on a connection whose reads see one state.
std::size_t write_rows(Connection& conn, std::ostream& out, const ExportProgress& progress)
{
    const std::size_t total = progress.step ? count_drafts(conn) : 0;
    write_header(out);
    // Row by row, texts read in place: the register need not sit in memory.
    DraftRows rows(conn);
    std::string line;
    std::size_t n = 0;
    while (rows.next()) {
        line.clear();
        append_draft_row(line, rows.row());
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
        if (++n % EXPORT_STEP == 0) {
            stop_if_cancelled(progress);
            if (progress.step)
                progress.step(n, std::max(n, total));
        }
    }
    stop_if_cancelled(progress);
    if (progress.step)
        progress.step(n, n);
    return n;
}

// The name under which other connections may take up the snapshot of
// `conn`'s transaction; the server makes it of hex digits and dashes.
std::string exported_snapshot(Connection& conn)
{
    const auto rows = conn.query("SELECT pg_export_snapshot()");
    std::string name = rows.empty() ? std::string() : value_text(rows.front().at(0));
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == '-';
    });
    if (!plain)
        throw DbError(t("err_db_other") + "\n(pg_export_snapshot: " + name + ")", pg_sqlstate("XX000"));
    return name;
}

}  // namespace

std::size_t write_drafts_csv(Connection& conn, std::ostream& out, const ExportProgress& progress)
{
    // The count and the rows from one state of the register, unless the
    // caller's transaction already gives one.
    const bool in_transaction =
        conn.is_server() ? conn.server()->in_transaction() : !sqlite3_get_autocommit(conn.handle());
    std::optional<OneStateRead> snapshot;
    if (!in_transaction)
        snapshot.emplace(conn);
    return write_rows(conn, out, progress);
}

std::size_t export_drafts_csv(const std::string& db_path, const std::string& path, const ExportProgress& progress)
{
    stop_if_cancelled(progress);
    Connection conn(db_path);
    std::optional<CancelScope> scope;
    if (progress.cancel) {
        scope.emplace(*progress.cancel, conn);
        // SQLite forgets an interrupt that comes before a statement runs.
        progress.cancel->throw_if_cancelled();
    }
    std::size_t n = 0;
    try {
        write_file_atomically(path, [&](std::ostream& out) {
            const OneStateRead snapshot(conn);
            std::int64_t lowest = 0, highest = -1;
            if (progress.threads > 1) {
                // Apart: together they would read every row rather than the two ends.
                RowScan bounds(conn, "SELECT (SELECT min(id) FROM drafts), (SELECT max(id) FROM drafts)");
                if (bounds.next() && bounds.integer(0) && bounds.integer(1)) {
                    lowest = *bounds.integer(0);
                    highest = *bounds.integer(1);
                }
            }
            // Blocks pay for their threads and connections from a few dozen thousand drafts on.
            const bool in_blocks =
                progress.threads > 1 && highest - lowest >= static_cast<std::int64_t>(4 * EXPORT_STEP);
            if (!in_blocks) {
                n = write_rows(conn, out, progress);
                return;
            }
            const std::size_t total = progress.step ? count_drafts(conn) : 0;
            n = write_in_blocks(db_path, out, progress, lowest, highest, total,
                                conn.is_server() ? exported_snapshot(conn) : std::string());
            stop_if_cancelled(progress);
            if (progress.step)
                progress.step(n, n);
        });
    } catch (const DbError&) {
        // Interrupted by the cancel: that is no failure to tell.
        stop_if_cancelled(progress);
        throw;
    }
    return n;
}

}  // namespace bank_draft
