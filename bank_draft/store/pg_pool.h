#pragma once

#include <memory>
#include <string>

namespace bank_draft {

class PgConnection;

// Hands a connection back to the pool instead of closing it.
struct PgPoolReturn {
    std::string conninfo;
    void operator()(PgConnection* conn) const noexcept;
};
using PgLease = std::unique_ptr<PgConnection, PgPoolReturn>;

// A connection to `conninfo` for one operation, taken from the connections
// earlier operations gave back, or opened. Opening one costs a round of
// authentication, which every keystroke of a search would otherwise pay.
// One returned inside a transaction, or broken, is closed instead of kept.
// Safe from any thread; a connection is used by one holder at a time.
PgLease lease_pg_connection(const std::string& conninfo);

// Closes every idle connection (the register is let go of, or the program ends).
void close_idle_pg_connections();

}  // namespace bank_draft
