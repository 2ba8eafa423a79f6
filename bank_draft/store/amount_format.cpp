#include "amount_format.h"

#include "number_text.h"
#include "settings.h"
#include "store/text_format.h"
#include "translations.h"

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

// Drops the spaces that group thousands: the ordinary space, and the no-break
// and narrow no-break spaces that French text copied from elsewhere carries.
// One pass, so removing one never joins bytes into another.
std::string without_group_spaces(std::string_view s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t skip = 0;
        for (std::string_view space : {" ", "\xC2\xA0", "\xE2\x80\xAF"})
            if (s.substr(i, space.size()) == space)
                skip = space.size();
        if (skip == 0)
            out += s[i];
        i += skip == 0 ? 1 : skip;
    }
    return out;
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

// Correctly rounded fixed-point text of a finite value (ties to even on the
// exact binary value), as to_chars gives it: "-1234.500".
std::string fixed_text(double value, int dec)
{
    char buf[512];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, dec);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

}  // namespace

std::optional<double> parse_amount(std::string_view value, std::string_view lang)
{
    std::string s = without_group_spaces(trimmed(value));
    if (lang == "fr") {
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

std::string fmt_amount(double value, int dec, std::string_view lang)
{
    if (!std::isfinite(value))
        return round_trip_text(value);
    if (dec < 0)
        dec = 0;
    if (dec > 100)
        dec = 100;
    const std::string text = fixed_text(value, dec);
    std::string_view raw = text;
    std::string sign;
    if (!raw.empty() && raw.front() == '-') {
        sign = "-";
        raw.remove_prefix(1);
    }
    auto dot = raw.find('.');
    std::string_view whole = raw.substr(0, dot);
    std::string_view frac = dot == std::string_view::npos ? std::string_view{} : raw.substr(dot + 1);
    const bool fr = lang == "fr";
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

std::optional<DinarsMillimes> split_millimes(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // Read back from the figure's own digits, so the words can never say another amount.
    const std::string text = fixed_text(value, 3);
    const bool negative = !text.empty() && text.front() == '-';
    const std::size_t begin = negative ? 1 : 0;
    if (text.size() < begin + 5 || text.size() - begin - 4 > 18)
        return std::nullopt;
    const std::size_t dot = text.size() - 4;
    std::int64_t dinars = 0;
    int millimes = 0;
    std::from_chars(text.data() + begin, text.data() + dot, dinars);
    std::from_chars(text.data() + dot + 1, text.data() + text.size(), millimes);
    if (negative)
        return DinarsMillimes{-dinars, -millimes};
    return DinarsMillimes{dinars, millimes};
}

double round_to_millimes(double value)
{
    if (!std::isfinite(value))
        return value;
    const std::string text = fixed_text(value, 3);
    double out = value;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

std::string amount_cell_text(double value, std::string_view lang)
{
    if (!std::isfinite(value))
        return t("status_amount_invalid");
    return value == 0.0 ? std::string() : fmt_amount(value, 3, lang);
}

std::string amount_edit_text(double value) { return round_trip_text(value); }

}  // namespace bank_draft
