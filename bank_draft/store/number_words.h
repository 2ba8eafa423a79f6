#pragma once

#include <string>
#include <string_view>

namespace bank_draft {

// The amount in dinars and millimes written out in words in `lang`
// ("en" or "fr"), first letter upper-case, the rest lower-case.
std::string number_to_words(double amount, std::string_view lang = "en");

}  // namespace bank_draft
