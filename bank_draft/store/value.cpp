/*
 * Turns a database value into text or a number by testing its alternatives in turn, with no value
 * falling through to an empty text or 0.
 */
#include "value.h"

#include "amount_format.h"

#include <charconv>

namespace bank_draft {

std::string value_text(const Value& v)
{
    if (auto* i = std::get_if<std::int64_t>(&v))
        return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v))
        return amount_edit_text(*d);
    if (auto* s = std::get_if<std::string>(&v))
        return *s;
    return {};
}

double value_number(const Value& v)
{
    if (auto* i = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&v))
        return *d;
    if (auto* s = std::get_if<std::string>(&v)) {
        double out = 0;
        auto [p, ec] = std::from_chars(s->data(), s->data() + s->size(), out);
        // The whole text must parse: "12.5" gives 12.5, but "12.5 kg" stops early and counts as 0.
        return ec == std::errc() && p == s->data() + s->size() ? out : 0.0;
    }
    return 0.0;
}

}  // namespace bank_draft
