/*
 * Hands out the installed calls, or the system's own when none are installed.
 */
#include "printing/win32/spooler_api.h"

namespace bank_draft {

namespace {
SpoolerApi* installed = nullptr;
}

SpoolerApi& spooler_api() { return installed ? *installed : system_spooler_api(); }

void set_spooler_api(SpoolerApi* api) { installed = api; }

}  // namespace bank_draft
