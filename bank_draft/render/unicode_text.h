#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bank_draft {

// Control characters become blanks: a bill value is always one line.
std::string one_line(std::string_view utf8);

// Invalid UTF-8 bytes become U+FFFD.
std::u16string to_utf16(std::string_view utf8);
std::string to_utf8(std::u16string_view utf16);
std::u32string to_utf32(std::u16string_view utf16);

// Offsets at which user-perceived characters (grapheme clusters) begin, and
// the text's length last.
std::vector<std::size_t> grapheme_starts(std::u16string_view text);

}  // namespace bank_draft
