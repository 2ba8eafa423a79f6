#pragma once

#include <string>
#include <string_view>

namespace bank_draft {

// UTF-8 <-> UTF-16 for the spooler's wide strings. Invalid sequences become
// U+FFFD; nothing is dropped silently.
std::u16string utf8_to_utf16(std::string_view utf8);
std::string utf16_to_utf8(std::u16string_view utf16);

}  // namespace bank_draft
