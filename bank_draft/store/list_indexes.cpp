#include "list_indexes.h"

namespace bank_draft {

const std::vector<const char*>& list_indexes()
{
    static const std::vector<const char*> indexes = {
        "CREATE INDEX IF NOT EXISTS drafts_by_payee ON drafts(payee_id)",
        "CREATE INDEX IF NOT EXISTS drafts_by_drawer ON drafts(drawer_id)",
        "CREATE INDEX IF NOT EXISTS drafts_by_amount ON drafts(amount)",
        // With the state, a draft's good sheet is found in the index alone:
        // the list's windows and its good-print sort ask it per draft.
        "CREATE INDEX IF NOT EXISTS print_history_by_draft ON print_history(draft_id, state)",
    };
    return indexes;
}

}  // namespace bank_draft
