#pragma once

#include <optional>
#include <string>

namespace bank_draft {

// What the platform tells about the user running the program.

// The base of the user's application data: $XDG_DATA_HOME when it is an
// absolute path, else ~/.local/share on Linux; the roaming application data
// folder on Windows. Empty when none can be found.
std::string user_data_home();

// The value of an environment variable; nothing when unset or empty.
std::optional<std::string> environment_value(const char* name);

// True when this user may create files in `dir`. Writes nothing on Linux.
bool folder_writable(const std::string& dir);

// "fr" when the user's locale is French, "en" otherwise: the language of the
// texts printed before any settings are read (--help, a bad option).
std::string user_language();

// The language of a POSIX locale setting ("fr_FR.UTF-8" -> "fr"): the first
// of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides.
std::string language_of_locale(const std::optional<std::string>& lc_all, const std::optional<std::string>& lc_messages,
                               const std::optional<std::string>& lang);

}  // namespace bank_draft
