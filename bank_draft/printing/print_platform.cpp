/*
 * Chooses the print backend at each call: the installed one, or the system's when null.
 */
#include "printing/print_platform.h"

namespace bank_draft {

namespace {
PrintPlatform* installed = nullptr;
}

PrintPlatform& print_platform() { return installed ? *installed : system_print_platform(); }

void set_print_platform(PrintPlatform* platform) { installed = platform; }

}  // namespace bank_draft
