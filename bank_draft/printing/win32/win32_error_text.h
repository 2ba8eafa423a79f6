#pragma once

#include "printing/print_platform.h"

#include <cstdint>

namespace bank_draft {

// A spooler's failure code with its cause in words.
PrintFailure win32_failure(std::uint32_t code);

// Whether `code` means that the printer has the form already.
bool form_already_there(std::uint32_t code);

}  // namespace bank_draft
