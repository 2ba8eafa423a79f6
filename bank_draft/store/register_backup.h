#pragma once

#include <string>
#include <vector>

namespace bank_draft {

// The file name a backup gets unless the user picks another:
// bank_drafts_YYYY-MM-DD.db with today's local date.
std::string default_backup_name();

// Writes a consistent copy of the register at `db_path` to `target` through
// SQLite's online backup, so a write in progress on another connection is
// either wholly in the copy or not at all. The copy is written under another
// name and checked before it is renamed into place; on any failure `target`
// is left as it was and an Error says why. The register itself, under any
// path or link, is refused as a target.
void back_up_register_to(const std::string& db_path, const std::string& target);

struct RestoreResult {
    std::string kept;                   // the dated copy of the previous register
    std::vector<std::string> left_out;  // the source's triggers and views, not taken over
};

// Replaces the register at `db_path` by the register in `source`. Only a
// regular file is opened; it is refused unless it is sound and its tables
// have the register's columns and types (one written by an earlier version
// is brought up to date). Its rows are copied into a new file of the
// program's own schema: nothing else of it is taken over or run, and the
// user's file is never changed. The current register is then held still
// while a dated copy of it is made through SQLite, as
// `db_path`.backup_YYYYMMDDHHMMSS, and replaced by one rename. On any failure
// the current database is untouched and an Error says why: the source's
// fault ("not a sound register") or the real cause (a full disk, a lock).
RestoreResult restore_register_from(const std::string& db_path, const std::string& source);

}  // namespace bank_draft
