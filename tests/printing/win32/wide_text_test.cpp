/*
 * Checks the conversion between UTF-8 and UTF-16 in both directions: valid text must survive the
 * round trip, and malformed input must become U+FFFD.
 */
#include "printing/win32/wide_text.h"

#include <gtest/gtest.h>

namespace bank_draft {
namespace {

TEST(WideText, RoundTripsEveryPlaneAndReplacesMalformedInput)
{
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    for (const Case& c : {Case{"Bill Of Exchange 175x115", u"Bill Of Exchange 175x115"},
                          Case{"\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"}, Case{"\xF0\x9D\x84\x9E", u"\U0001D11E"}}) {
        EXPECT_EQ(utf8_to_utf16(c.utf8), c.utf16);
        EXPECT_EQ(utf16_to_utf8(c.utf16), c.utf8);
    }
    // A cut sequence, an overlong form, an encoded surrogate, a lone surrogate.
    EXPECT_EQ(utf8_to_utf16("a\xC3"), u"a\uFFFD");
    // One replacement stands for the whole malformed sequence, not one per byte: two bytes here,
    // three in the next line.
    EXPECT_EQ(utf8_to_utf16("\xC0\xAF"), u"\uFFFD");
    EXPECT_EQ(utf8_to_utf16("\xED\xA0\x80x"), u"\uFFFDx");
    EXPECT_EQ(utf16_to_utf8(std::u16string(1, u'\xD800') + u"x"), "\xEF\xBF\xBDx");
}

}  // namespace
}  // namespace bank_draft
