#pragma once

#include "edit_conflict.h"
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
std::vector<PartyRow> list_parties(const std::string& db_path, const PartyKind& kind);

// The field texts of one row, or none when no row has that identity.
std::optional<std::vector<std::string>> read_party(const std::string& db_path, const PartyKind& kind, std::int64_t id);

// The field texts of one row and, on a server, the version update_party
// checks a save against; none when no row has that identity.
struct StoredParty {
    std::vector<std::string> values;
    RowVersion version;
};
std::optional<StoredParty> read_party_for_edit(const std::string& db_path, const PartyKind& kind, std::int64_t id);

// The entries of a new row (or of a row that is gone).
std::vector<std::string> party_starting_values(const PartyKind& kind);

// The limited field's text without its uncounted characters (an account
// number without its spaces and dashes); other texts unchanged.
std::string without_uncounted(const PartyKind& kind, std::string_view text);

// Trims every value and drops the limited field's uncounted characters, then
// runs the save checks in order: name given, limited field not too long.
// Returns the translation key of the first failure, or none when the values
// may be saved.
std::optional<std::string> check_party(const PartyKind& kind, std::vector<std::string>& values);

// The yes/no questions to ask, in the current language and in order, before
// saving values that passed check_party: another row already has exactly
// this name; the limited field is not exactly `limited_length` digits. Each is
// asked for a new row (`started` none) or when its field differs from what
// the dialog started with, so an edit of the address does not ask again
// about an old account number. `self` is the row edited, none for a new one.
std::vector<std::string> party_questions(const std::string& db_path, const PartyKind& kind, const std::vector<std::string>& values,
                                         std::optional<std::int64_t> self,
                                         const std::optional<std::vector<std::string>>& started);

// Writes checked values in one transaction. Insert returns the new identity;
// update returns the number of rows changed (0 when the row is gone). With
// `read_at` holding the version read_party_for_edit gave (a server), update
// throws EditConflict instead when another clerk saved or deleted the row
// since, and moves `*read_at` to the new version after the save.
std::int64_t insert_party(const std::string& db_path, const PartyKind& kind, const std::vector<std::string>& values);
int update_party(const std::string& db_path, const PartyKind& kind, std::int64_t id, const std::vector<std::string>& values,
                 RowVersion* read_at = nullptr);

// Deletes one row; throws IntegrityError when drafts still refer to it. The
// register's own reference decides, so a draft another clerk saves at the
// same moment keeps its payee or drawer.
void delete_party(const std::string& db_path, const PartyKind& kind, std::int64_t id);
// How many drafts refer to the row.
std::int64_t drafts_referring_to(const std::string& db_path, const PartyKind& kind, std::int64_t id);

}  // namespace bank_draft
