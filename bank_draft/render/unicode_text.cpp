/*
 * Cleans text and converts it between UTF-8, UTF-16 and UTF-32 with ICU, and splits it into
 * user-perceived characters. The UTF-8 and UTF-16 conversions call ICU twice, first to measure and
 * then to fill a string of that length. The offsets from grapheme_starts count UTF-16 units, so
 * they fit the strings to_utf16 returns.
 */
#include "unicode_text.h"

#include "errors.h"
#include "translations.h"

#include <unicode/ubrk.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <memory>

namespace bank_draft {

std::string one_line(std::string_view utf8)
{
    std::string s(utf8);
    // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
    // control characters, breaking multi-byte letters.
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return s;
}

std::u16string to_utf16(std::string_view utf8)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t len = 0;
    u_strFromUTF8WithSub(nullptr, 0, &len, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    std::u16string out(static_cast<std::size_t>(len), u'\0');
    // Measuring with no buffer leaves an overflow status, and ICU does nothing when called with a
    // failed status, so it is reset before the real call.
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), len + 1, &len, utf8.data(),
                         static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return {};
    return out;
}

std::string to_utf8(std::u16string_view s)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t len = 0;
    u_strToUTF8(nullptr, 0, &len, reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size()), &status);
    std::string out(static_cast<std::size_t>(len), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), len + 1, &len, reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size()),
                &status);
    return out;
}

std::u32string to_utf32(std::u16string_view s)
{
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        UChar32 c = 0;
        // Joins a surrogate pair and moves `i` past it: D83D DE00 gives U+1F600 and advances by 2.
        U16_NEXT(s.data(), i, s.size(), c);
        out += static_cast<char32_t>(c);
    }
    return out;
}

std::vector<std::size_t> grapheme_starts(std::u16string_view text)
{
    std::vector<std::size_t> out;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> it(
        ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                  &status),
        &ubrk_close);
    if (U_FAILURE(status))
        throw Error(t("err_text_split", {{"reason", std::string(u_errorName(status))}}));
    // The breaks include 0 and the text's end: "e", U+0301, "x" gives 0, 2, 3.
    for (int32_t p = ubrk_first(it.get()); p != UBRK_DONE; p = ubrk_next(it.get()))
        out.push_back(static_cast<std::size_t>(p));
    if (out.empty() || out.back() != text.size())
        out.push_back(text.size());
    return out;
}

}  // namespace bank_draft
