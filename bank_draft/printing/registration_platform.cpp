/*
 * Hands out the installed substitute backend, or the build's own for as long as the pointer is
 * null.
 */
#include "printing/registration_platform.h"

namespace bank_draft {

namespace {
RegistrationPlatform* substitute = nullptr;
}

RegistrationPlatform& registration_platform() { return substitute ? *substitute : system_registration_platform(); }

void set_registration_platform(RegistrationPlatform* platform) { substitute = platform; }

}  // namespace bank_draft
