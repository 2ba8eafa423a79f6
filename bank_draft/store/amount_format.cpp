#include "amount_format.h"

#include "number_text.h"
#include "settings.h"
#include "store/text_format.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <charconv>
#include <cmath>

namespace bank_draft {
namespace {

std::string without(std::string s, char drop)
{
    std::erase(s, drop);
    return s;
}

// Decimal digits of any script become ASCII digits; any other non-ASCII
// character makes the text unreadable as a number.
std::optional<std::string> ascii_digits(std::string_view s)
{
    std::string out;
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    auto n = static_cast<int32_t>(s.size());
    int32_t i = 0;
    while (i < n) {
        UChar32 c;
        U8_NEXT(p, i, n, c);
        if (c >= 0 && c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        int d = c < 0 ? -1 : u_charDigitValue(c);
        if (d < 0 || u_charType(c) != U_DECIMAL_DIGIT_NUMBER)
            return std::nullopt;
        out += static_cast<char>('0' + d);
    }
    return out;
}

}  // namespace

std::optional<double> parse_amount(std::string_view value)
{
    std::string s = without(trimmed(value), ' ');
    if (LANG == "fr") {
        if (s.find(',') != std::string::npos) {
            s = without(std::move(s), '.');
            for (char& c : s)
                if (c == ',')
                    c = '.';
        }
    } else {
        s = without(std::move(s), ',');
    }
    auto ascii = ascii_digits(s);
    if (!ascii)
        return std::nullopt;
    return read_decimal(*ascii);
}

std::string fmt_amount(double value, int dec)
{
    if (!std::isfinite(value))
        return round_trip_text(value);
    if (dec < 0)
        dec = 0;
    if (dec > 100)
        dec = 100;
    // to_chars with a precision rounds the exact binary value, ties to even.
    char buf[512];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, dec);
    std::string_view raw(buf, ec == std::errc() ? static_cast<std::size_t>(end - buf) : 0);
    std::string sign;
    if (!raw.empty() && raw.front() == '-') {
        sign = "-";
        raw.remove_prefix(1);
    }
    auto dot = raw.find('.');
    std::string_view whole = raw.substr(0, dot);
    std::string_view frac = dot == std::string_view::npos ? std::string_view{} : raw.substr(dot + 1);
    const bool fr = LANG == "fr";
    std::string out = sign;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (!fr && i > 0 && (whole.size() - i) % 3 == 0)
            out += ',';
        out += whole[i];
    }
    if (!frac.empty()) {
        out += fr ? ',' : '.';
        out += frac;
    }
    return out;
}

std::string amount_cell_text(double value) { return value == 0.0 ? std::string() : fmt_amount(value, 3); }

std::string amount_edit_text(double value) { return round_trip_text(value); }

}  // namespace bank_draft
