#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace bank_draft {

// One database value: no value (NULL or absent), an integer, a real or a text.
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

inline bool is_null(const Value& v) { return std::holds_alternative<std::monostate>(v); }

// The value as plain text: empty for no value, decimal digits for an integer,
// the shortest round-trip form for a real, the text itself otherwise.
std::string value_text(const Value& v);

// The value as a number: 0 for no value or a text that is not a number.
double value_number(const Value& v);

}  // namespace bank_draft
