#include "text_format.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <vector>

namespace bank_draft {
namespace {

struct CodePoint {
    std::size_t begin, end;  // byte range in the text
    UChar32 c;               // negative for a malformed byte sequence
};

std::vector<CodePoint> code_points(std::string_view s)
{
    std::vector<CodePoint> out;
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    auto n = static_cast<int32_t>(s.size());
    int32_t i = 0;
    while (i < n) {
        int32_t start = i;
        UChar32 c;
        U8_NEXT(p, i, n, c);
        out.push_back({static_cast<std::size_t>(start), static_cast<std::size_t>(i), c});
    }
    return out;
}

}  // namespace

bool is_white_space(int c)
{
    // The Unicode White_Space property, plus the ASCII file, group, record and
    // unit separators that common string trimming also removes.
    return c >= 0 && (u_isUWhiteSpace(c) || (c >= 0x1C && c <= 0x1F));
}

std::string trimmed(std::string_view value)
{
    auto cps = code_points(value);
    std::size_t b = 0, e = cps.size();
    while (b < e && is_white_space(cps[b].c))
        ++b;
    while (e > b && is_white_space(cps[e - 1].c))
        --e;
    if (b == e)
        return {};
    return std::string(value.substr(cps[b].begin, cps[e - 1].end - cps[b].begin));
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
    auto cps = code_points(s);
    if (cps.size() != 20)
        return s;
    // Characters [from, to) of the compacted text, by code point.
    auto chars = [&](std::size_t from, std::size_t to) {
        return s.substr(cps[from].begin, cps[to - 1].end - cps[from].begin);
    };
    return chars(0, 2) + std::string(6, ' ') + chars(2, 5) + std::string(13, ' ') + chars(5, 18) +
           std::string(15, ' ') + chars(18, 20);
}

}  // namespace bank_draft
