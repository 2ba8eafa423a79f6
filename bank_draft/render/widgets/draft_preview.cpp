#include "draft_preview.h"

namespace bank_draft {

// TODO(rendering)
void show_draft_preview(QWidget*, const DraftView&, BankDraftApp&) {}

}  // namespace bank_draft
