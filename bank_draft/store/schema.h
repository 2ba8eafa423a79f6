#pragma once

namespace bank_draft {

// Creates the database at DB_PATH or brings an earlier one up to date: the
// draft columns it lacks are added after a dated backup copy of the file, and
// dashed dates are rewritten with slashes. Safe to run on every start. Throws
// DbError when the file cannot be opened, created or migrated; the file is
// then left as it was.
void init_db();

}  // namespace bank_draft
