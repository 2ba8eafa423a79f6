#pragma once

class QWidget;

namespace bank_draft {

class BankDraftApp;
struct DraftView;

// Opens the modal preview window over `parent` for `record` (the draft
// dialog's values) and returns when the user has closed it.
void show_draft_preview(QWidget* parent, const DraftView& record, BankDraftApp& app);

}  // namespace bank_draft
