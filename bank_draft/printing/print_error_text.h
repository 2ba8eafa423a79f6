#pragma once

#include <string>

namespace bank_draft {

// The cause of a spooler's failure code in words, the code after it: "the
// job was cancelled (63)"; a code without known words shows as itself.
std::string print_error_text(long code);

}  // namespace bank_draft
