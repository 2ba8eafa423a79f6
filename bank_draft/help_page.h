#pragma once

#include <optional>
#include <string>

namespace bank_draft {

// The help page for the interface language `lang` among the shipped files
// (SHIPPED_DIR): help_fr.html in French, help.html otherwise, and help.html when
// the French page is missing. None when neither is there.
std::optional<std::string> help_page_path(const std::string& lang);

}  // namespace bank_draft
