#pragma once

#include <string>
#include <string_view>

namespace bank_draft {

// Trims white space at both ends and turns every '-' into '/'. The text is not
// validated, padded or reordered.
std::string normalize_date(std::string_view value);

// Spaces a 20-character account number (after removing its blanks) into the
// bill's groups of 2, 3, 13 and 2 characters; any other length comes back
// without its blanks. Lengths count characters, not bytes.
std::string format_account(std::string_view acc);

// White space removed at both ends: every Unicode white space character
// (tab, no-break space, ideographic space, ...), not only ASCII.
std::string trimmed(std::string_view value);

// True for a code point that trimmed() removes.
bool is_white_space(int code_point);

}  // namespace bank_draft
