#include "month_names.h"

#include "settings.h"

#include <array>

namespace bank_draft {

namespace {

constexpr std::array<const char*, 12> EN_NAMES = {"January", "February", "March",     "April",   "May",      "June",
                                                  "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 12> FR_NAMES = {"Janvier", "Fevrier", "Mars",      "Avril",   "Mai",      "Juin",
                                                  "Juillet", "Aout",    "Septembre", "Octobre", "Novembre", "Decembre"};
constexpr std::array<const char*, 12> EN_SHORT = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 12> FR_SHORT = {"Janv", "Fevr", "Mars", "Avri", "Mai",  "Juin",
                                                  "Juil", "Aout", "Sept", "Octo", "Nove", "Dece"};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string pick(const std::array<const char*, 12>& en, const std::array<const char*, 12>& fr, int month)
{
    if (month < 1 || month > 12)
        return {};
    return (LANG == "fr" ? fr : en)[static_cast<std::size_t>(month - 1)];
}

}  // namespace

std::optional<int> read_month_number(std::string_view text)
{
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

std::string month_name(int month) { return pick(EN_NAMES, FR_NAMES, month); }

std::string short_month_name(int month) { return pick(EN_SHORT, FR_SHORT, month); }

std::string month_label(std::string_view month_chars)
{
    auto n = read_month_number(month_chars);
    if (n && *n >= 1 && *n <= 12)
        return month_name(*n);
    return std::string(month_chars);
}

}  // namespace bank_draft
