#pragma once

namespace bank_draft {

// Creates the database at DB_PATH or brings an earlier one up to date (a dated
// backup copy first); rewrites dashed dates. Safe to run on every start.
void init_db();

}  // namespace bank_draft
