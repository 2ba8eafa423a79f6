#include "printing/registration_platform.h"

namespace bank_draft {

namespace {
RegistrationPlatform* installed = nullptr;
}

RegistrationPlatform& registration_platform() { return installed ? *installed : system_registration_platform(); }

void set_registration_platform(RegistrationPlatform* platform) { installed = platform; }

}  // namespace bank_draft
