/*
 * Reads and writes the rows of the payee and drawer registers with SQL assembled from a PartyKind,
 * so one set of functions serves both. The functions that reach the database open a connection for
 * that one call, and nothing is kept between calls. A save passes through check_party, which
 * normalises the values in place, then party_questions, then insert_party or update_party. The
 * order of kind.fields holds it together: column lists, bound values and result rows all follow
 * it, so index i is the same field throughout.
 */
#include "party_store.h"

#include "store/database.h"
#include "store/text_format.h"
#include "text_length.h"
#include "translations.h"

#include <algorithm>

namespace bank_draft {
namespace {

// Table and column names come from the fixed PartyKind descriptions, never
// from the user; every value is bound.
std::string column_list(const PartyKind& kind)
{
    std::string s;
    for (const auto& f : kind.fields) {
        if (!s.empty())
            s += ", ";
        s += f.column;
    }
    return s;
}

// One value per text in the same order, so that the nth mark in the SQL receives the nth field.
std::vector<Value> bound(const std::vector<std::string>& values)
{
    return {values.begin(), values.end()};
}

}  // namespace

std::vector<PartyRow> list_parties(const std::string& db_path, const PartyKind& kind)
{
    Connection conn(db_path);
    auto rows = conn.query("SELECT id, " + column_list(kind) + " FROM " + std::string(kind.table) +
                           " ORDER BY id DESC");
    std::vector<PartyRow> out;
    out.reserve(rows.size());
    for (const auto& r : rows) {
        PartyRow p;
        // The query puts id first, so the field texts start at r[1] and values[0] is again
        // fields[0], the name.
        p.id = static_cast<std::int64_t>(value_number(r[0]));
        for (std::size_t i = 1; i < r.size(); ++i)
            p.values.push_back(value_text(r[i]));
        out.push_back(std::move(p));
    }
    return out;
}

std::optional<std::vector<std::string>> read_party(const std::string& db_path, const PartyKind& kind, std::int64_t id)
{
    Connection conn(db_path);
    auto rows = conn.query("SELECT " + column_list(kind) + " FROM " + std::string(kind.table) + " WHERE id = ?",
                           {id});
    if (rows.empty())
        return std::nullopt;
    std::vector<std::string> values;
    for (const auto& v : rows.front())
        values.push_back(value_text(v));
    return values;
}

std::optional<StoredParty> read_party_for_edit(const std::string& db_path, const PartyKind& kind, std::int64_t id)
{
    Connection conn(db_path);
    // Only a server's register has row_version. It is selected after the fields so that their
    // indexes stay the same with and without it.
    const std::string version = conn.is_server() ? ", row_version" : "";
    auto rows = conn.query(
        "SELECT " + column_list(kind) + version + " FROM " + std::string(kind.table) + " WHERE id = ?", {id});
    if (rows.empty())
        return std::nullopt;
    StoredParty p;
    const Row& r = rows.front();
    // Counted over the fields and not over the row, which has one column more on a server: with
    // four fields the version is r.at(4).
    for (std::size_t i = 0; i < kind.fields.size(); ++i)
        p.values.push_back(value_text(r.at(i)));
    if (conn.is_server())
        p.version = static_cast<std::int64_t>(value_number(r.at(kind.fields.size())));
    return p;
}

std::vector<std::string> party_starting_values(const PartyKind& kind)
{
    std::vector<std::string> values;
    for (const auto& f : kind.fields)
        values.emplace_back(f.starting_value);
    return values;
}

std::string without_uncounted(const PartyKind& kind, std::string_view text)
{
    std::string out;
    for (char c : text)  // the uncounted characters are ASCII: no byte of a longer character matches
        if (kind.limited_uncounted.find(c) == std::string_view::npos)
            out += c;
    return out;
}

// The values are changed even when a check fails. Both checks run on the normalised texts, so the
// uncounted characters do not use up the permitted length.
std::optional<std::string> check_party(const PartyKind& kind, std::vector<std::string>& values)
{
    for (auto& v : values)
        v = trimmed(v);
    if (kind.limited_field) {
        std::string& limited = values.at(*kind.limited_field);
        limited = without_uncounted(kind, limited);
    }
    if (values.at(0).empty())
        return std::string(kind.validation_name_key);
    // A text of exactly limited_length characters passes, and so does a shorter one:
    // party_questions asks about that instead of refusing it.
    if (kind.limited_field && code_point_count(values.at(*kind.limited_field)) > kind.limited_length)
        return std::string(kind.validation_limited_key);
    return std::nullopt;
}

std::vector<std::string> party_questions(const std::string& db_path, const PartyKind& kind, const std::vector<std::string>& values,
                                         std::optional<std::int64_t> self,
                                         const std::optional<std::vector<std::string>>& started)
{
    // As check_party leaves them, so that an untouched field compares equal.
    std::optional<std::vector<std::string>> before = started;
    // Called only for its normalising; whether the starting values would pass the checks does not
    // matter here.
    if (before)
        check_party(kind, *before);
    auto changed = [&](std::size_t field) { return !before || before->at(field) != values.at(field); };

    std::vector<std::string> questions;
    const std::string& name = values.at(0);
    if (changed(0)) {
        Connection conn(db_path);
        const std::string name_column(kind.name_field().column);
        // A new row has no identity to leave out and binds 0 instead. One match is enough to ask
        // the question, hence the limit.
        auto rows = conn.query(
            "SELECT 1 FROM " + std::string(kind.table) + " WHERE " + name_column + " = ? AND id <> ? LIMIT 1",
            {name, self.value_or(0)});
        if (!rows.empty())
            questions.push_back(t(kind.confirm_same_name_key, {{"name", name}}));
    }
    if (kind.limited_field && changed(*kind.limited_field)) {
        const std::string& limited = values.at(*kind.limited_field);
        // size() counts bytes, which equals characters once all are ASCII digits. With a
        // limited_length of 5, "12345" raises no question, while "1234", "12a45" and an empty text
        // do.
        const bool digits = limited.size() == kind.limited_length &&
                            std::all_of(limited.begin(), limited.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits)
            questions.push_back(t(kind.confirm_limited_key, {{"account", limited}}));
    }
    return questions;
}

std::int64_t insert_party(const std::string& db_path, const PartyKind& kind, const std::vector<std::string>& values)
{
    // Three fields give "?, ?, ?", one mark for each column that column_list names.
    std::string marks;
    for (std::size_t i = 0; i < kind.fields.size(); ++i)
        marks += i ? ", ?" : "?";
    Connection conn(db_path);
    Transaction tx(conn);
    conn.execute("INSERT INTO " + std::string(kind.table) + " (" + column_list(kind) + ") VALUES (" + marks + ")",
                 bound(values));
    // Asked of the connection that ran the insert, since the last identity belongs to that
    // connection.
    std::int64_t id = conn.last_insert_id();
    tx.commit();
    return id;
}

int update_party(const std::string& db_path, const PartyKind& kind, std::int64_t id, const std::vector<std::string>& values,
                 RowVersion* read_at)
{
    // Builds "a = ?, b = ?" in field order, matching bound(values). The marks must not outnumber
    // the values, because update_row adds the identity for its own WHERE clause.
    std::string sets;
    for (const auto& f : kind.fields) {
        if (!sets.empty())
            sets += ", ";
        sets += std::string(f.column) + " = ?";
    }
    return update_row(db_path, kind.table, sets, bound(values), id, read_at, kind.conflict_changed_key,
                      kind.conflict_deleted_key);
}

void delete_party(const std::string& db_path, const PartyKind& kind, std::int64_t id)
{
    Connection conn(db_path);
    Transaction tx(conn);
    // A row that is already gone deletes nothing and is not reported. A refused delete leaves by
    // exception, before the commit.
    conn.execute("DELETE FROM " + std::string(kind.table) + " WHERE id = ?", {id});
    tx.commit();
}

std::int64_t drafts_referring_to(const std::string& db_path, const PartyKind& kind, std::int64_t id)
{
    Connection conn(db_path);
    // count(*) yields one row even when no draft matches, so at(0).at(0) exists and reads 0.
    auto rows = conn.query("SELECT count(*) FROM drafts WHERE " + std::string(kind.draft_column) + " = ?", {id});
    return static_cast<std::int64_t>(value_number(rows.at(0).at(0)));
}

}  // namespace bank_draft
