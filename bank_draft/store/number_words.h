#pragma once

#include <string>
#include <string_view>

namespace bank_draft {

// The amount in dinars and millimes written out in words in `lang` ("fr" for
// French, English otherwise), first letter upper-case, the rest lower-case:
// 12.5 -> "Twelve dinars and five hundred millimes". The dinars and millimes
// are those the three-decimal figure shows, with the carry (2.9996 reads
// "Three dinars" beside 3.000). Throws Error, with a
// message in `lang`, for a whole part of 10^18 or more, which has no words.
std::string number_to_words(double amount, std::string_view lang = "en");

}  // namespace bank_draft
