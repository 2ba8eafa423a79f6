#pragma once

#include <vector>

namespace bank_draft {

// The indexes the draft list's order and search need, as CREATE INDEX IF NOT
// EXISTS statements over the drafts table. Built-in functions only: an
// earlier program, which knows none of them, still writes the file.
const std::vector<const char*>& list_indexes();

}  // namespace bank_draft
