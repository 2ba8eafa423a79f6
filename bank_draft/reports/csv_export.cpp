#include "csv_export.h"

#include "atomic_file.h"
#include "errors.h"
#include "query_cancel.h"
#include "store/cancel_scope.h"
#include "store/row_scan.h"
#include "store/database.h"
#include "store/draft_view.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <optional>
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

std::size_t write_drafts_csv(Connection& conn, std::ostream& out, const ExportProgress& progress)
{
    std::vector<Value> header;
    for (auto key : DraftView::KEYS)
        header.emplace_back(std::string(key));
    // The count and the rows from one state of the file.
    std::optional<Transaction> snapshot;
    if (sqlite3_get_autocommit(conn.handle()))
        snapshot.emplace(conn);
    std::size_t total = 0;
    if (progress.step) {
        RowScan count(conn, "SELECT count(*) FROM drafts");
        if (count.next())
            total = static_cast<std::size_t>(count.integer(0).value_or(0));
    }
    write_csv_record(out, header);
    // Row by row, texts read in place: the register need not sit in memory.
    RowScan scan(conn, std::string(DRAFT_VIEW_SELECT) + " ORDER BY d.id");
    const int columns = static_cast<int>(DraftView::KEYS.size());
    std::string line;
    std::size_t n = 0;
    while (scan.next()) {
        line.clear();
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
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
        if (++n % EXPORT_STEP == 0) {
            if (progress.cancel)
                progress.cancel->throw_if_cancelled();
            if (progress.step)
                progress.step(n, std::max(n, total));
        }
    }
    if (progress.cancel)
        progress.cancel->throw_if_cancelled();
    if (progress.step)
        progress.step(n, n);
    return n;
}

std::size_t export_drafts_csv(const std::string& db_path, const std::string& path, const ExportProgress& progress)
{
    if (progress.cancel)
        progress.cancel->throw_if_cancelled();
    Connection conn(db_path);
    std::optional<CancelScope> scope;
    if (progress.cancel) {
        scope.emplace(*progress.cancel, conn);
        // SQLite forgets an interrupt that comes before a statement runs.
        progress.cancel->throw_if_cancelled();
    }
    std::size_t n = 0;
    try {
        write_file_atomically(path, [&](std::ostream& out) { n = write_drafts_csv(conn, out, progress); });
    } catch (const DbError&) {
        // Interrupted by the cancel: that is no failure to tell.
        if (progress.cancel)
            progress.cancel->throw_if_cancelled();
        throw;
    }
    return n;
}

}  // namespace bank_draft
