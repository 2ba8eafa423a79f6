#pragma once

#include <string>
#include <vector>

namespace bank_draft {

class PgConnection;

// The last schema step this program knows for a register kept on a
// PostgreSQL server. Steps only add, like the file's versions; each is
// recorded in velmora_schema as it commits.
inline constexpr int PG_SCHEMA_STEP = 3;

// The table the steps are recorded in; no table of the register.
inline constexpr const char* PG_SCHEMA_TABLE = "velmora_schema";

// The channel every change to the register's tables is told on, with the
// table's name as the payload: once per statement, whoever wrote it.
inline constexpr const char* PG_REGISTER_CHANNEL = "velmora_register";

// The register's tables on the server, in the order they are created (a
// table after those it refers to): the file's tables of the same names and
// columns, the file's search tables and triggers left out, the server
// searching by its own means. A register from step 3 holds the tables of
// server_search_index_tables() besides, which are no copy of the file's.
const std::vector<std::string>& pg_register_table_names();

// The step the server database's register is at: 0 when none was recorded.
int pg_schema_step(PgConnection& server);

// Creates the register's tables in the current schema of the database
// `server` is connected to, or takes an earlier server register through the
// steps it lacks, each step in a transaction of its own recorded with it.
// Safe to run on every start and by several clerks at once (the steps wait
// on one another). Refused with a DbError, nothing written: a database that
// is not UTF-8 (it could not keep every text of a register), a schema that
// holds tables or views that are not the register's, and a register of a
// later step than this program knows.
void bring_pg_schema_up_to_date(PgConnection& server);

}  // namespace bank_draft
