#include "party_store.h"

#include "store/database.h"
#include "store/text_format.h"
#include "text_length.h"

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

std::vector<Value> bound(const std::vector<std::string>& values)
{
    return {values.begin(), values.end()};
}

}  // namespace

std::vector<PartyRow> list_parties(const PartyKind& kind)
{
    Connection conn;
    auto rows = conn.query("SELECT id, " + column_list(kind) + " FROM " + std::string(kind.table) +
                           " ORDER BY id DESC");
    std::vector<PartyRow> out;
    out.reserve(rows.size());
    for (const auto& r : rows) {
        PartyRow p;
        p.id = static_cast<std::int64_t>(value_number(r[0]));
        for (std::size_t i = 1; i < r.size(); ++i)
            p.values.push_back(value_text(r[i]));
        out.push_back(std::move(p));
    }
    return out;
}

std::optional<std::vector<std::string>> read_party(const PartyKind& kind, std::int64_t id)
{
    Connection conn;
    auto rows = conn.query("SELECT " + column_list(kind) + " FROM " + std::string(kind.table) + " WHERE id = ?",
                           {id});
    if (rows.empty())
        return std::nullopt;
    std::vector<std::string> values;
    for (const auto& v : rows.front())
        values.push_back(value_text(v));
    return values;
}

std::vector<std::string> party_starting_values(const PartyKind& kind)
{
    std::vector<std::string> values;
    for (const auto& f : kind.fields)
        values.emplace_back(f.starting_value);
    return values;
}

std::optional<std::string> check_party(const PartyKind& kind, std::vector<std::string>& values)
{
    for (auto& v : values)
        v = trimmed(v);
    if (values.at(0).empty())
        return std::string(kind.validation_name_key);
    if (kind.limited_field && code_point_count(values.at(*kind.limited_field)) != kind.limited_length)
        return std::string(kind.validation_limited_key);
    return std::nullopt;
}

std::int64_t insert_party(const PartyKind& kind, const std::vector<std::string>& values)
{
    std::string marks;
    for (std::size_t i = 0; i < kind.fields.size(); ++i)
        marks += i ? ", ?" : "?";
    Connection conn;
    Transaction tx(conn);
    conn.execute("INSERT INTO " + std::string(kind.table) + " (" + column_list(kind) + ") VALUES (" + marks + ")",
                 bound(values));
    std::int64_t id = conn.last_insert_id();
    tx.commit();
    return id;
}

int update_party(const PartyKind& kind, std::int64_t id, const std::vector<std::string>& values)
{
    std::string sets;
    for (const auto& f : kind.fields) {
        if (!sets.empty())
            sets += ", ";
        sets += std::string(f.column) + " = ?";
    }
    auto params = bound(values);
    params.emplace_back(id);
    Connection conn;
    Transaction tx(conn);
    int n = conn.execute("UPDATE " + std::string(kind.table) + " SET " + sets + " WHERE id = ?", params);
    tx.commit();
    return n;
}

void delete_party(const PartyKind& kind, std::int64_t id)
{
    Connection conn;
    Transaction tx(conn);
    conn.execute("DELETE FROM " + std::string(kind.table) + " WHERE id = ?", {id});
    tx.commit();
}

}  // namespace bank_draft
