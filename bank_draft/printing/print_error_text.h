#pragma once

#include "printing/print_platform.h"

namespace bank_draft {

// A system's failure code with its cause in words, the code after it: "the
// job was cancelled (1288)"; `cause_key` names the catalogue's words, and a
// code without known words (null) shows as itself. `code_text` is how the
// code is shown when it is not the number itself.
PrintFailure print_failure(long code, const char* cause_key, const std::string& code_text = {});

}  // namespace bank_draft
