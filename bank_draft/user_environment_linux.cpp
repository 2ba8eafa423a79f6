#include "user_environment.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace bank_draft {

std::optional<std::string> environment_value(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

std::string user_data_home()
{
    // XDG counts a relative XDG_DATA_HOME as unset: it would depend on the
    // folder the program happens to start in.
    if (auto xdg = environment_value("XDG_DATA_HOME"); xdg && xdg->front() == '/')
        return *xdg;
    std::optional<std::string> home = environment_value("HOME");
    if (!home)
        if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && *pw->pw_dir)
            home = pw->pw_dir;
    if (!home)
        return {};
    return *home + "/.local/share";
}

bool folder_writable(const std::string& dir) { return ::access(dir.c_str(), W_OK | X_OK) == 0; }

std::string user_language()
{
    return language_of_locale(environment_value("LC_ALL"), environment_value("LC_MESSAGES"), environment_value("LANG"));
}

}  // namespace bank_draft
