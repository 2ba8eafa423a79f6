#include "due_date_parts.h"

#include "store/row_scan.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>

namespace bank_draft {

DueDateParts::DueDateParts(Connection& conn)
{
    if (!conn.is_server())
        exact_.emplace(conn.prepare("SELECT length(?1) = 10, substr(?1, 7, 4), substr(?1, 4, 2)"));
}

bool cut_due_date_characters(std::string_view text, std::string_view& year, std::string_view& month)
{
    // Where each of the ten characters begins, and the end: a character
    // begins at every byte that is not a continuation byte.
    std::array<std::size_t, 11> starts{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (n == 10)
                return false;
            starts[n++] = i;
        }
    if (n != 10)
        return false;
    starts[10] = text.size();
    year = text.substr(starts[6], starts[10] - starts[6]);
    month = text.substr(starts[3], starts[5] - starts[3]);
    return true;
}

bool DueDateParts::read(RowScan& scan, int col)
{
    if (!exact_) {
        // A server's text column: no number, no blob, no NUL, always UTF-8.
        if (scan.is_null(col))
            return false;
        return cut_due_date_characters(scan.text(col), year_, month_);
    }
    if (!scan.is_text(col))
        return read_exactly(scan, col);
    const std::string_view text = scan.text(col);
    // Bytes 1 to 127 are one character each, and no NUL ends the text early.
    const bool plain = std::all_of(text.begin(), text.end(), [](unsigned char c) { return c != 0 && c < 0x80; });
    if (!plain)
        return read_exactly(scan, col);
    if (text.size() != 10)
        return false;
    year_ = text.substr(6, 4);
    month_ = text.substr(3, 2);
    return true;
}

bool DueDateParts::read_exactly(RowScan& scan, int col)
{
    sqlite3_stmt* st = exact_->handle();
    sqlite3_reset(st);
    sqlite3_bind_value(st, 1, scan.raw_value(col));
    if (!exact_->step() || sqlite3_column_int(st, 0) != 1)
        return false;
    auto part = [st](int c) {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(st, c));
        return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st, c)));
    };
    year_text_ = part(1);
    month_text_ = part(2);
    year_ = year_text_;
    month_ = month_text_;
    return true;
}

}  // namespace bank_draft
