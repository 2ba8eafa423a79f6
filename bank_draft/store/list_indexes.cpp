#include "list_indexes.h"

namespace bank_draft {

const std::vector<const char*>& list_indexes()
{
    static const std::vector<const char*> indexes = {
        "CREATE INDEX IF NOT EXISTS drafts_by_payee ON drafts(payee_id)",
        "CREATE INDEX IF NOT EXISTS drafts_by_drawer ON drafts(drawer_id)",
        "CREATE INDEX IF NOT EXISTS drafts_by_amount ON drafts(amount)",
        // The heading sorts by status and by the two dates most sorted go
        // group by group along these, a value's drafts found without reading
        // the others. Each costs some 18 MB at a million drafts; the invoice
        // date, seldom sorted, goes without and is sorted whole.
        "CREATE INDEX IF NOT EXISTS drafts_by_status ON drafts(status)",
        "CREATE INDEX IF NOT EXISTS drafts_by_date ON drafts(date)",
        "CREATE INDEX IF NOT EXISTS drafts_by_due_date ON drafts(due_date)",
        // The serials that collate otherwise than their bytes compare: while
        // there are none, which is the rule, the serial sort follows the
        // serial's own index. The same condition is asked of it, word for word.
        "CREATE INDEX IF NOT EXISTS drafts_by_odd_serial ON drafts(serial) "
        "WHERE typeof(serial) = 'blob' OR serial GLOB '*[^-./ 0-9A-Z]*'",
        // With the state, a draft's good sheet is found in the index alone:
        // the list's windows and its good-print sort ask it per draft.
        "CREATE INDEX IF NOT EXISTS print_history_by_draft ON print_history(draft_id, state)",
    };
    return indexes;
}

}  // namespace bank_draft
