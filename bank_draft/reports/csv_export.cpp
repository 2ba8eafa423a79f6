#include "csv_export.h"

#include "atomic_file.h"
#include "store/database.h"
#include "store/draft_view.h"

#include <ostream>

namespace bank_draft {

namespace {

bool needs_quotes(std::string_view text) { return text.find_first_of(",\"\r\n") != std::string_view::npos; }

void write_field(std::ostream& out, std::string_view text)
{
    if (!needs_quotes(text)) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return;
    }
    out << csv_field(text);
}

void write_value(std::ostream& out, const Value& v)
{
    if (auto* s = std::get_if<std::string>(&v))
        write_field(out, *s);
    else
        write_field(out, value_text(v));
}

}  // namespace

std::string csv_field(std::string_view text)
{
    if (!needs_quotes(text))
        return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

void write_csv_record(std::ostream& out, const std::vector<Value>& fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out.put(',');
        write_value(out, fields[i]);
    }
    out.write("\r\n", 2);
}

std::size_t write_drafts_csv(Connection& conn, std::ostream& out)
{
    std::vector<Value> header;
    for (auto key : DraftView::KEYS)
        header.emplace_back(std::string(key));
    write_csv_record(out, header);
    // Row by row: the whole register need not sit in memory at once.
    auto stmt = conn.prepare(std::string(DRAFT_VIEW_SELECT) + " ORDER BY d.id");
    const int columns = static_cast<int>(DraftView::KEYS.size());
    std::size_t n = 0;
    while (stmt.step()) {
        for (int i = 0; i < columns; ++i) {
            if (i > 0)
                out.put(',');
            write_value(out, stmt.column(i));
        }
        out.write("\r\n", 2);
        ++n;
    }
    return n;
}

std::size_t export_drafts_csv(const std::string& path)
{
    Connection conn;
    std::size_t n = 0;
    write_file_atomically(path, [&](std::ostream& out) { n = write_drafts_csv(conn, out); });
    return n;
}

}  // namespace bank_draft
