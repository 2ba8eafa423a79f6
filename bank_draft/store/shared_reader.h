#pragma once

#include "store/database.h"

namespace bank_draft {

// One connection kept open for the small reads the GUI thread makes again
// and again (the draft list's windows of rows as the user scrolls): it is not
// opened for each. SQLite empties its page cache by itself whenever another
// connection has changed the file. The connection is opened again when
// `db_path` names another file or the file has been moved or replaced. For
// reads on the GUI thread only; writes, and reads on a worker, open a
// connection of their own.
Connection& shared_reader(const std::string& db_path);

// Lets go of the file, before it is replaced.
void close_shared_reader();

}  // namespace bank_draft
