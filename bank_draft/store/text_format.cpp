/*
 * Trims, case-folds and lays out text by Unicode character, and reads and writes dates.
 * code_points splits a text into characters with their byte ranges; trimmed tests those characters
 * from both ends and cuts by the ranges, so a cut does not fall inside a multi-byte character.
 * normalize_date and read_calendar_date both trim first, but the former only swaps separators
 * while the latter checks the result against the calendar. format_account counts and cuts with
 * code_points as well.
 */
#include "text_format.h"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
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
        // U8_NEXT moves i past one character and sets c negative for malformed bytes, so even
        // those get an entry with a byte range.
        U8_NEXT(p, i, n, c);
        out.push_back({static_cast<std::size_t>(start), static_cast<std::size_t>(i), c});
    }
    return out;
}

// Digits only, `min` to `max` of them.
std::optional<int> read_digits(std::string_view text, std::size_t min, std::size_t max)
{
    // The length limit keeps the number small, at most four digits from the callers here, so
    // from_chars cannot overflow the int.
    if (text.size() < min || text.size() > max)
        return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    int n = 0;
    std::from_chars(text.data(), text.data() + text.size(), n);
    return n;
}

}  // namespace

std::optional<CalendarDate> read_calendar_date(std::string_view typed)
{
    const std::string text = trimmed(typed);
    // The first separator found is the one looked for again: "1/2-2027" has no second '/' and is
    // refused, as is "1/2/20/27" with a third.
    const auto first = text.find_first_of("/.-");
    if (first == std::string::npos)
        return std::nullopt;
    const char sep = text[first];
    const auto second = text.find(sep, first + 1);
    if (second == std::string::npos || text.find(sep, second + 1) != std::string::npos)
        return std::nullopt;
    const std::string_view view(text);
    const std::string_view a = view.substr(0, first), b = view.substr(first + 1, second - first - 1),
                           c = view.substr(second + 1);
    std::optional<int> day, month, year;
    // The length of the first part alone decides the order: "2027-02-15" begins with four
    // characters, "15/02/2027" with two.
    if (a.size() == 4) {  // year first: 2027-02-15
        year = read_digits(a, 4, 4);
        month = read_digits(b, 1, 2);
        day = read_digits(c, 1, 2);
    } else {
        day = read_digits(a, 1, 2);
        month = read_digits(b, 1, 2);
        year = read_digits(c, 4, 4);
    }
    if (!day || !month || !year || *year < 1000)
        return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                                          std::chrono::day(static_cast<unsigned>(*day))};
    // Month and day ranges are checked here: 31/04/2027 passes the digit tests but is no real day.
    if (!ymd.ok())
        return std::nullopt;
    return CalendarDate{*day, *month, *year};
}

std::string calendar_date_text(const CalendarDate& date)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", date.day, date.month, date.year);
    return buf;
}

std::string folded_case(std::string_view value)
{
    struct Close {
        void operator()(UCaseMap* m) const { ucasemap_close(m); }
    };
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCaseMap, Close> map(ucasemap_open(nullptr, U_FOLD_CASE_DEFAULT, &status));
    if (U_FAILURE(status))
        return std::string(value);
    std::string out(value.size() * 3 + 4, '\0');
    for (;;) {
        // ICU calls do nothing when handed a failed status, so it is cleared before each try.
        status = U_ZERO_ERROR;
        const int32_t n = ucasemap_utf8FoldCase(map.get(), out.data(), static_cast<int32_t>(out.size()), value.data(),
                                                static_cast<int32_t>(value.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            // On overflow n is the length needed; the extra byte leaves room for a terminating
            // zero.
            out.resize(static_cast<std::size_t>(n) + 1);
            continue;
        }
        if (U_FAILURE(status))
            return std::string(value);
        out.resize(static_cast<std::size_t>(n));
        return out;
    }
}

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
    // Text of nothing but white space ends here; e - 1 below needs at least one character kept.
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
    // Gaps of 6, 13 and 15 blanks separate the groups, so 20 characters become 54.
    return chars(0, 2) + std::string(6, ' ') + chars(2, 5) + std::string(13, ' ') + chars(5, 18) +
           std::string(15, ' ') + chars(18, 20);
}

}  // namespace bank_draft
