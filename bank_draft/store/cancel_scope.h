#pragma once

#include "query_cancel.h"

namespace bank_draft {

class Connection;

// While alive, cancelling `cancel` interrupts the statement running on
// `conn` (it then fails with SQLITE_INTERRUPT); a request cancelled before
// the scope began interrupts the first statement at once.
class CancelScope {
public:
    CancelScope(QueryCancel& cancel, Connection& conn);
    ~CancelScope();
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

private:
    QueryCancel& cancel_;
};

}  // namespace bank_draft
