#pragma once

#include "value.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bank_draft {

class Connection;

// The flat record of one draft joined with its payee and drawer. Producers
// fill the subset they have; an absent field and a field without value both
// read as empty text, an absent amount as 0.
struct DraftView {
    static constexpr std::array<std::string_view, 21> KEYS = {
        "id", "serial", "date", "due_date", "payee_name", "payee_address", "amount",
        "currency", "bank_name", "bank_address", "account_number", "drawer_name",
        "drawer_address", "location", "purpose", "status", "created_at", "updated_at",
        "invoice_date", "invoice_number", "observation"};

    std::array<Value, KEYS.size()> values{};

    // Index of `key` in KEYS, or none for a name that is not a field.
    static std::optional<std::size_t> index_of(std::string_view key);

    const Value& get(std::string_view key) const;  // no value for an unknown key
    void set(std::string_view key, Value value);    // ignores an unknown key
    std::string text(std::string_view key) const;   // value_text of the field
    double amount() const;                          // 0 when absent
};

// The 21 columns in KEYS order from drafts LEFT JOIN payees LEFT JOIN drawers.
extern const char* const DRAFT_VIEW_SELECT;

// The full record of one draft, or none when no draft has that id.
std::optional<DraftView> read_draft_view(Connection& conn, std::int64_t id);

}  // namespace bank_draft
