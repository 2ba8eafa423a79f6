/*
 * Converts doubles to text and back without silently accepting a malformed number. One writer
 * gives the shortest digits that read back to the same value, the other a fixed number of places,
 * with a decimal comma for French. For reading, typed input is first reduced to a plain form with
 * a point, then handed to the strict reader, which makes the final decision on range. Readers
 * return nullopt for text they refuse.
 */
#include "number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace bank_draft {

// Plain notation is used from 1e-4 up to but not including 1e16, and for zero; the rest gets an
// exponent of at least two digits. 100 gives "100.0", 1e16 gives "1e+16" and 0.00001 gives
// "1e-05".
std::string round_trip_text(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // Shortest round-trip digits and their decimal exponent.
    char buf[64];
    // With no precision given, to_chars writes the fewest digits that restore the value exactly;
    // 64 characters are ample for that.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(end - buf));
    std::string sign;
    if (sci.front() == '-') {
        sign = "-";
        sci.remove_prefix(1);
    }
    // 1234.5 arrives as "1.2345e+03", which leaves the digits 12345 and the exponent 3.
    auto e = sci.find('e');
    int exp = std::atoi(std::string(sci.substr(e + 1)).c_str());
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.')
            digits += c;

    double mag = std::fabs(value);
    if (mag == 0.0 || (mag >= 1e-4 && mag < 1e16)) {
        std::string out;
        if (exp < 0) {
            // 0.00012 has digits 12 and exponent -4: three zeros go between the point and the
            // digits.
            out = "0." + std::string(static_cast<std::size_t>(-exp - 1), '0') + digits;
        } else {
            // Count of digits before the point. For 1234.5 it is 4, giving "1234.5"; for 100 it is
            // 3, so the single digit 1 is padded with two zeros.
            auto whole = static_cast<std::size_t>(exp + 1);
            if (digits.size() <= whole)
                out = digits + std::string(whole - digits.size(), '0') + ".0";
            else
                out = digits.substr(0, whole) + "." + digits.substr(whole);
        }
        return sign + out;
    }
    std::string out = sign + digits.substr(0, 1);
    if (digits.size() > 1)
        out += "." + digits.substr(1);
    std::string e_digits = std::to_string(std::abs(exp));
    if (e_digits.size() < 2)
        e_digits.insert(0, "0");
    return out + (exp < 0 ? "e-" : "e+") + e_digits;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits with single underscores between them, from `pos`; appends the digits
// to `out`; stops at the first character that does not continue them.
void take_digits(std::string_view s, std::size_t& pos, std::string& out)
{
    while (pos < s.size()) {
        if (is_digit(s[pos])) {
            out += s[pos++];
        } else if (s[pos] == '_' && !out.empty() && pos > 0 && is_digit(s[pos - 1]) && pos + 1 < s.size() &&
                   is_digit(s[pos + 1])) {
            ++pos;
        } else {
            break;
        }
    }
}

}  // namespace

// The whole text must be a number: optional sign, digits with a point anywhere among them,
// optional exponent. "5." and ".5" pass; ".", "1e" and text with blanks are refused.
std::optional<double> read_decimal(std::string_view s)
{
    std::size_t pos = 0;
    bool negative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-'))
        negative = s[pos++] == '-';

    std::string whole, frac, exp_digits;
    take_digits(s, pos, whole);
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        // "1._5" is refused: take_digits only skips '_' preceded by a digit it took.
        take_digits(s, pos, frac);
    }
    if (whole.empty() && frac.empty())
        return std::nullopt;
    bool exp_negative = false;
    if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
        ++pos;
        if (pos < s.size() && (s[pos] == '+' || s[pos] == '-'))
            exp_negative = s[pos++] == '-';
        take_digits(s, pos, exp_digits);
        if (exp_digits.empty())
            return std::nullopt;
    }
    if (pos != s.size())
        return std::nullopt;

    // Rebuilt without underscores or a leading plus, which from_chars does not accept. The minus
    // is applied at the end, so "-0" keeps its sign.
    std::string text = whole + "." + frac;
    if (!exp_digits.empty())
        text += std::string(exp_negative ? "e-" : "e") + exp_digits;
    double value = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Out of range either way: tell a tiny value (reads as zero) from a huge one.
        auto first = whole.find_first_not_of('0');
        // Power of ten of the first nonzero digit: 2 for "123", -3 for ".001". Such a digit
        // exists, since an all-zero number is never out of range.
        long long magnitude = first != std::string::npos
                                  ? static_cast<long long>(whole.size() - first) - 1
                                  : -static_cast<long long>(frac.find_first_not_of('0')) - 1;
        long long e = 0;
        // The exponent stops growing at nine digits, so a very long one can't overflow the sum.
        for (char c : exp_digits)
            e = e < 100000000 ? e * 10 + (c - '0') : e;
        magnitude += exp_negative ? -e : e;
        // "1e400" ends at 400 and is refused; "1e-400" ends at -400 and reads as zero.
        if (magnitude >= 0)
            return std::nullopt;
        value = 0.0;
    } else if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    if (!std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

// Reads what a user typed, with blanks around it allowed. In French both "1,5" and "1.5" give 1.5;
// elsewhere the comma is refused.
std::optional<double> read_typed_number(std::string_view text, std::string_view lang)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    const bool comma_too = lang == "fr";
    std::string plain;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        plain += text[i++];
    std::size_t digits = 0;
    bool separator = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (is_digit(c)) {
            plain += c;
            // Counted apart from the text, so that a sign or separator alone is refused below.
            ++digits;
        } else if (!separator && (c == '.' || (comma_too && c == ','))) {
            plain += '.';
            separator = true;
        } else {
            // A second separator ends the number, so "1.234,5" is refused at the end check rather
            // than misread as grouped thousands.
            break;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain += text[i++];
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            plain += text[i++];
        const std::size_t start = i;
        while (i < text.size() && is_digit(text[i]))
            plain += text[i++];
        if (i == start)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    // What is left is read_decimal's grammar without its underscores.
    return read_decimal(plain);
}

// The French comma written here is one that read_typed_number accepts back for the same language.
std::string typed_number_text(double value, int places, std::string_view lang)
{
    std::string text = decimal_text(value, places);
    if (lang == "fr")
        for (char& c : text)
            if (c == '.')
                c = ',';
    return text;
}

std::string decimal_text(double value, int places)
{
    char buf[400];  // a finite double has at most 309 digits before the point
    std::snprintf(buf, sizeof buf, "%.*f", places, value);
    std::string text = buf;
    // A small negative can round to zero: -0.001 at two places prints as "-0.00" and loses its
    // minus. "-0.01" has a nonzero digit and keeps it.
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

}  // namespace bank_draft
