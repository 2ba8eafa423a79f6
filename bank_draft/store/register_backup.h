#pragma once

#include <string>

namespace bank_draft {

// The file name a backup gets unless the user picks another:
// bank_drafts_YYYY-MM-DD.db with today's local date.
std::string default_backup_name();

// Writes a consistent copy of the database at DB_PATH to `target` through
// SQLite's online backup, so a write in progress on another connection is
// either wholly in the copy or not at all. The copy is checked for integrity
// before it is renamed into place; on any failure `target` is left as it was
// and an Error says why.
void back_up_register_to(const std::string& target);

// Replaces the database at DB_PATH by the register in `source`, which is
// refused unless it is a sound database with this program's tables and
// columns (one written by an earlier version is brought up to date; the
// user's file itself is never changed). The current database is first copied
// byte for byte beside itself, as DB_PATH.backup_YYYYMMDDHHMMSS, then
// replaced by one rename. Returns the path of that copy. On any failure the
// current database is untouched and an Error says why.
std::string restore_register_from(const std::string& source);

}  // namespace bank_draft
