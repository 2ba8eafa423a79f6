// The settings' language and its switch, for a build without the settings
// file: the catalogue answers in the language the tests choose.
#include "settings.h"
#include "translations.h"

namespace bank_draft {

std::string LANG = "en";

void apply_language(const std::string& code)
{
    LANG = code;
    set_language(code);
}

}  // namespace bank_draft
