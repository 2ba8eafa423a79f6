#include "amount_format.h"

#include "settings.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace bank_draft {

// TODO(foundation): the full reading rules (underscores, digits of any script).
std::optional<double> parse_amount(std::string_view value)
{
    std::string s;
    for (char c : value)
        if (c != ' ')
            s += c;
    if (LANG == "fr") {
        if (s.find(',') != std::string::npos) {
            std::string u;
            for (char c : s)
                if (c != '.')
                    u += c == ',' ? '.' : c;
            s = u;
        }
    } else {
        std::string u;
        for (char c : s)
            if (c != ',')
                u += c;
        s = u;
    }
    if (s.empty())
        return std::nullopt;
    const char* b = s.data();
    if (*b == '+')
        ++b;
    double out = 0;
    auto [p, ec] = std::from_chars(b, s.data() + s.size(), out);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(out))
        return std::nullopt;
    return out;
}

std::string fmt_amount(double value, int dec)
{
    char buf[512];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, dec);
    std::string raw(buf, ec == std::errc() ? end : buf);
    std::string sign;
    if (!raw.empty() && raw[0] == '-') {
        sign = "-";
        raw.erase(0, 1);
    }
    auto dot = raw.find('.');
    std::string whole = raw.substr(0, dot);
    std::string frac = dot == std::string::npos ? "" : raw.substr(dot + 1);
    bool fr = LANG == "fr";
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (!fr && i > 0 && (whole.size() - i) % 3 == 0)
            grouped += ',';
        grouped += whole[i];
    }
    std::string out = sign + grouped;
    if (!frac.empty())
        out += (fr ? "," : ".") + frac;
    return out;
}

std::string amount_cell_text(double value) { return value == 0.0 ? std::string() : fmt_amount(value, 3); }

std::string amount_edit_text(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // Shortest digits and their decimal exponent.
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, end);
    std::string sign;
    if (sci[0] == '-') {
        sign = "-";
        sci.erase(0, 1);
    }
    auto e = sci.find('e');
    int exp = std::atoi(sci.c_str() + e + 1);
    std::string digits;
    for (std::size_t i = 0; i < e; ++i)
        if (sci[i] != '.')
            digits += sci[i];
    double mag = std::fabs(value);
    if (value == 0.0 || (mag >= 1e-4 && mag < 1e16)) {
        std::string out;
        if (exp < 0) {
            out = "0." + std::string(static_cast<std::size_t>(-exp - 1), '0') + digits;
        } else if (static_cast<int>(digits.size()) <= exp + 1) {
            out = digits + std::string(static_cast<std::size_t>(exp + 1) - digits.size(), '0') + ".0";
        } else {
            out = digits.substr(0, static_cast<std::size_t>(exp + 1)) + "." + digits.substr(static_cast<std::size_t>(exp + 1));
        }
        return sign + out;
    }
    std::string mant = digits.substr(0, 1);
    if (digits.size() > 1)
        mant += "." + digits.substr(1);
    char ebuf[16];
    std::snprintf(ebuf, sizeof ebuf, "e%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
    return sign + mant + ebuf;
}

}  // namespace bank_draft
