#include "text_format.h"

namespace bank_draft {

std::string trimmed(std::string_view value)
{
    const char* ws = " \t\n\r\f\v";
    auto b = value.find_first_not_of(ws);
    if (b == std::string_view::npos)
        return {};
    auto e = value.find_last_not_of(ws);
    return std::string(value.substr(b, e - b + 1));
}

std::string normalize_date(std::string_view value)
{
    std::string s = trimmed(value);
    for (char& c : s)
        if (c == '-')
            c = '/';
    return s;
}

std::string format_account(std::string_view acc)
{
    std::string s;
    for (char c : acc)
        if (c != ' ')
            s += c;
    if (s.size() != 20)
        return s;
    return s.substr(0, 2) + std::string(6, ' ') + s.substr(2, 3) + std::string(13, ' ') + s.substr(5, 13) +
           std::string(15, ' ') + s.substr(18, 2);
}

}  // namespace bank_draft
