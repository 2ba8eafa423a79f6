#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace bank_draft {

using Catalogue = std::map<std::string, std::string, std::less<>>;

// Language code -> key -> text. Both languages hold the same keys.
extern const std::map<std::string, Catalogue, std::less<>> TRANSLATIONS;

// A named value for a placeholder: an integer, a number or a text.
using TArg = std::variant<std::int64_t, double, std::string>;
using TNamed = std::pair<std::string_view, TArg>;

// The text of `key` in the current language with its placeholders filled.
std::string t(std::string_view key, std::initializer_list<TNamed> values = {});

}  // namespace bank_draft
