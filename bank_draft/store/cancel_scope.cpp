#include "cancel_scope.h"

#include "database.h"

#include <sqlite3.h>

namespace bank_draft {

CancelScope::CancelScope(QueryCancel& cancel, Connection& conn) : cancel_(cancel)
{
    sqlite3* db = conn.handle();
    // sqlite3_interrupt may be called from any thread while the connection is
    // open; the scope clears it before the connection can close.
    cancel_.set_interrupt([db] { sqlite3_interrupt(db); });
}

CancelScope::~CancelScope() { cancel_.clear_interrupt(); }

}  // namespace bank_draft
