// Registration on Linux: root may replace a queue's PPD; anyone else is
// relaunched through pkexec, the desktop's standard elevation. CUPS reads a
// replaced PPD at once, so the spooler needs no restart.

#include "printing/registration_platform.h"

#include "app_paths.h"

#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace bank_draft {

namespace {

// pkexec clears the environment; these carry the display (for the report's
// message box) and the print server over to the elevated copy.
constexpr const char* CARRIED_VARIABLES[] = {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR",
                                            "QT_QPA_PLATFORM", "CUPS_SERVER"};

std::string own_executable()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

class LinuxRegistration final : public RegistrationPlatform {
public:
    bool is_admin() override { return geteuid() == 0; }

    long relaunch_elevated() override
    {
        const std::string exe = own_executable();
        if (exe.empty())
            return 2;  // as a missing file
        std::vector<std::string> args = {"pkexec", "env"};
        for (const char* name : CARRIED_VARIABLES)
            if (const char* value = std::getenv(name))
                args.push_back(std::string(name) + "=" + value);
        args.push_back(exe);
        args.push_back("--add-format");
        // Root's own data folder is not the user's: the report then speaks
        // the user's language, read from the user's settings.
        args.push_back("--data-dir");
        args.push_back(APP_DIR);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        // Not waited for: the elevated copy shows its own report.
        const int rc = posix_spawnp(&pid, "pkexec", nullptr, nullptr, argv.data(), environ);
        return rc == 0 ? 42 : (rc <= 32 ? rc : 31);
    }

    std::optional<bool> restart_spooler() override { return std::nullopt; }

    std::string admin_needed_key() const override { return "format_admin_prompt"; }
};

}  // namespace

RegistrationPlatform& system_registration_platform()
{
    static LinuxRegistration platform;
    return platform;
}

}  // namespace bank_draft
