#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace bank_draft {

class PgConnection;

// Called now and then while a backup runs: `done` of `total` units (the rows
// copied, then the search index built), `total` never 0. It may throw to stop
// the backup, which then leaves nothing behind.
using ServerBackupProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Writes the register held on the server behind `server` as a new, ordinary
// SQLite register file at `target`, which this program opens as its own at
// the current schema version, with nothing to migrate. Every row of the
// register's tables is read in one snapshot (a repeatable-read, read-only
// transaction: the server is never written to), ids kept, the columns the
// server holds beyond the register's ignored; the search index is built, and
// the counts and sums of the file checked against the server's before the
// file takes its name. An existing file at `target` is never written over.
// On any failure nothing is left at `target` or beside it and an error says
// why: a DbError naming a table or column the server lacks, an
// IntegrityError for a server row the register's constraints refuse.
void back_up_server_register(PgConnection& server, const std::string& target,
                             const ServerBackupProgress& progress = {});

}  // namespace bank_draft
