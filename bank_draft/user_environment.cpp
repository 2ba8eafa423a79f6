/*
 * Picks French or English from locale values passed in, reading no environment itself.
 */
#include "user_environment.h"

namespace bank_draft {

std::string language_of_locale(const std::optional<std::string>& lc_all, const std::optional<std::string>& lc_messages,
                               const std::optional<std::string>& lang)
{
    // LC_ALL set to "C" ends the search with "en", even when LANG is "fr_FR".
    for (const auto* value : {&lc_all, &lc_messages, &lang})
        if (*value && !(*value)->empty())
            return (*value)->rfind("fr", 0) == 0 ? "fr" : "en";
    return "en";
}

}  // namespace bank_draft
