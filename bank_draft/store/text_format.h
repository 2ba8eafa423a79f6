#pragma once

#include <string>
#include <string_view>

namespace bank_draft {

// Trims white space at both ends and turns every '-' into '/'.
std::string normalize_date(std::string_view value);

// Spaces a 20-character account number (after removing its blanks) into the
// bill's groups of 2, 3, 13 and 2 characters; any other length comes back
// without its blanks.
std::string format_account(std::string_view acc);

// White space removed at both ends.
std::string trimmed(std::string_view value);

}  // namespace bank_draft
