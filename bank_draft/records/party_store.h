#pragma once

#include "party_kind.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bank_draft {

// One row of a register: its identity and its field texts in field order,
// empty text for a column without value.
struct PartyRow {
    std::int64_t id = 0;
    std::vector<std::string> values;
};

// Every row, newest first (identity descending).
std::vector<PartyRow> list_parties(const PartyKind& kind);

// The field texts of one row, or none when no row has that identity.
std::optional<std::vector<std::string>> read_party(const PartyKind& kind, std::int64_t id);

// The entries of a new row (or of a row that is gone).
std::vector<std::string> party_starting_values(const PartyKind& kind);

// Trims every value, then runs the save checks in order; returns the
// translation key of the first failure, or none when the values may be saved.
std::optional<std::string> check_party(const PartyKind& kind, std::vector<std::string>& values);

// Writes checked values in one transaction. Insert returns the new identity;
// update returns the number of rows changed (0 when the row is gone).
std::int64_t insert_party(const PartyKind& kind, const std::vector<std::string>& values);
int update_party(const PartyKind& kind, std::int64_t id, const std::vector<std::string>& values);

// Deletes one row; throws IntegrityError when drafts still refer to it.
void delete_party(const PartyKind& kind, std::int64_t id);

}  // namespace bank_draft
