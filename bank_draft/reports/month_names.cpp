/*
 * Reads month numbers out of typed text and turns them into English or French names. Labels go
 * through the parser first and fall back on the original characters when it finds no month.
 */
#include "month_names.h"

#include "store/text_format.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>

namespace bank_draft {

namespace {

constexpr std::array<const char*, 12> EN_NAMES = {"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};
constexpr std::array<const char*, 12> FR_NAMES = {"Janvier", "Fevrier", "Mars",      "Avril",   "Mai",      "Juin",
                                                  "Juillet", "Aout",    "Septembre", "Octobre", "Novembre", "Decembre"};
constexpr std::array<const char*, 12> EN_SHORT = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 12> FR_SHORT = {"Janv", "Fevr", "Mars", "Avri", "Mai",  "Juin",
                                                  "Juil", "Aout", "Sept", "Octo", "Nove", "Dece"};

// Any language other than "fr" gets English. A month outside 1 to 12 gives an empty string, and
// the check also keeps the index within the table.
std::string pick(const std::array<const char*, 12>& en, const std::array<const char*, 12>& fr, int month,
                 std::string_view lang)
{
    if (month < 1 || month > 12)
        return {};
    return (lang == "fr" ? fr : en)[static_cast<std::size_t>(month - 1)];
}

}  // namespace

std::optional<int> read_month_number(std::string_view text)
{
    const std::string t = trimmed(text);
    // A view into `t`, which must therefore live as long as the parsing.
    std::string_view digits = t;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // Blank text or a sign by itself is no number.
    if (digits.empty())
        return std::nullopt;
    // Digits of any script count by their value, as in a typed amount.
    const auto* p = reinterpret_cast<const uint8_t*>(digits.data());
    const auto n = static_cast<int32_t>(digits.size());
    int32_t i = 0;
    int value = 0;
    while (i < n) {
        UChar32 c;
        // Steps over one whole character and sets a negative `c` on malformed UTF-8, which is
        // rejected below.
        U8_NEXT(p, i, n, c);
        if (c < 0 || u_charType(c) != U_DECIMAL_DIGIT_NUMBER)
            return std::nullopt;
        value = value * 10 + u_charDigitValue(c);
        // Checked after each digit, so the value never passes 10009 and cannot overflow, however
        // long the text; leading zeros do no harm.
        if (value > 1000)
            return std::nullopt;  // no month; keeps the arithmetic small
    }
    return negative ? -value : value;
}

std::string month_name(int month, std::string_view lang) { return pick(EN_NAMES, FR_NAMES, month, lang); }

std::string short_month_name(int month, std::string_view lang) { return pick(EN_SHORT, FR_SHORT, month, lang); }

std::string month_label(std::string_view month_chars, std::string_view lang)
{
    // "03" gives March, while "13", "-1" and "4/" come back unchanged: the first two are out of
    // range and the slash is not a digit.
    auto n = read_month_number(month_chars);
    if (n && *n >= 1 && *n <= 12)
        return month_name(*n, lang);
    return std::string(month_chars);
}

}  // namespace bank_draft
