// The one setting the catalogue reads, for a build without the settings file.
#include "settings.h"

namespace bank_draft {
std::string LANG = "en";
}  // namespace bank_draft
