#pragma once

#include <optional>
#include <string>

namespace bank_draft {

// What registering the bill form needs beside the spooler: rights, a
// relaunch with them, and the spooler's restart.
class RegistrationPlatform {
public:
    virtual ~RegistrationPlatform() = default;
    // True when the process may change every printer's forms.
    virtual bool is_admin() = 0;
    // Starts this program again with administrator rights and "--add-format",
    // without waiting: a value above 32 when started, else the failure's code.
    virtual long relaunch_elevated() = 0;
    // Restarts the spooler so that it sees the new forms: true or false, or
    // none where the spooler takes them without a restart.
    virtual std::optional<bool> restart_spooler() = 0;
    // The key of the message that an elevated copy was started.
    virtual std::string admin_needed_key() const = 0;
};

// The backend in use: the build's own, unless a test installed another.
RegistrationPlatform& registration_platform();
// Installs `platform` (not owned) in place of the build's; nullptr restores it.
void set_registration_platform(RegistrationPlatform* platform);
// The build's backend, defined by the platform file.
RegistrationPlatform& system_registration_platform();

}  // namespace bank_draft
