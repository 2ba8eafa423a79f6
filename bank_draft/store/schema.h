#pragma once

#include <string>

namespace bank_draft {

// Creates the database at DB_PATH or brings an earlier one up to date: the
// draft columns it lacks are added after a dated backup copy of the file, and
// dashed dates are rewritten with slashes. Safe to run on every start. Throws
// DbError when the file cannot be opened, created or migrated; the file is
// then left as it was.
void init_db();

// The same for the database at `path`; the dated copy before a column is
// added is taken only when `dated_copy` is true.
void bring_up_to_date(const std::string& path, bool dated_copy);

}  // namespace bank_draft
