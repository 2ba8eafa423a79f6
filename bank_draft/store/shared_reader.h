#pragma once

#include "store/database.h"

namespace bank_draft {

// One connection kept open for the reads that go over the whole register on
// each refresh (totals, charts, due dates): its page cache outlives a single
// read, so a redraw or a tab switch does not read the file again. SQLite
// empties that cache by itself whenever another connection has changed the
// file. The connection is opened again when `db_path` names another file or
// the file has been moved or replaced. For reads only; writes keep opening a
// connection of their own.
Connection& shared_reader(const std::string& db_path);

// Lets go of the file, before it is replaced.
void close_shared_reader();

}  // namespace bank_draft
