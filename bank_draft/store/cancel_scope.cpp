#include "cancel_scope.h"

#include "database.h"
#include "pg_connection.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <memory>

namespace bank_draft {

CancelScope::CancelScope(QueryCancel& cancel, Connection& conn) : cancel_(cancel)
{
    if (PgConnection* server = conn.server()) {
        // The server is asked to stop the statement over a connection of
        // its own; the statement then fails with query_canceled.
        std::shared_ptr<PGcancel> handle(PQgetCancel(server->handle()), PQfreeCancel);
        cancel_.set_interrupt([handle, server] {
            char error[256];
            server->note_cancel_sent();
            if (handle)
                PQcancel(handle.get(), error, sizeof error);
        });
        return;
    }
    sqlite3* db = conn.handle();
    // sqlite3_interrupt may be called from any thread while the connection is
    // open; the scope clears it before the connection can close.
    cancel_.set_interrupt([db] { sqlite3_interrupt(db); });
}

CancelScope::~CancelScope() { cancel_.clear_interrupt(); }

}  // namespace bank_draft
