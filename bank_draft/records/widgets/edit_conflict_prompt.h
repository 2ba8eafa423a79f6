#pragma once

#include <functional>

class QWidget;

namespace bank_draft {

class EditConflict;

// Tells the clerk their save was refused over someone else's. A row that
// is gone is only said; for a row saved since, the clerk may load that
// version (`reload`) and redo their changes, or keep their entries.
void tell_edit_refused(QWidget* dialog, const EditConflict& conflict, const std::function<void()>& reload);

}  // namespace bank_draft
