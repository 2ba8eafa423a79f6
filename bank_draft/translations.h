#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace bank_draft {

using Catalogue = std::map<std::string, std::string, std::less<>>;

// Language code -> key -> text. Both languages hold the same keys.
extern const std::map<std::string, Catalogue, std::less<>> TRANSLATIONS;

// A named value for a placeholder: an integer, a number or a text.
using TArg = std::variant<std::int64_t, double, std::string>;
using TNamed = std::pair<std::string_view, TArg>;

// The language the catalogue answers in, kept by the catalogue itself so that
// cores and worker threads read it without the settings. A code the catalogue
// does not hold selects English. Before the first call it is French, as the
// settings start. Safe to call from any thread.
void set_language(std::string_view lang);
// The code of the language in use ("en" or "fr").
const std::string& language();

// The text of `key` in language() (the key itself when the catalogue lacks it). With named values, "{name}" shows the value plainly
// (an integer in digits, a number in its shortest round-trip form, a text
// unchanged) and "{name:.0f}" a number rounded to a whole, ties to even; a
// placeholder without a value stays as written. With no named value the text
// comes back unchanged, braces included.
std::string t(std::string_view key, std::initializer_list<TNamed> values = {});
// The same with values gathered at run time.
std::string t(std::string_view key, const std::vector<TNamed>& values);

}  // namespace bank_draft
