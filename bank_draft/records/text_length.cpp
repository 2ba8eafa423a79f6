#include "text_length.h"

namespace bank_draft {

std::size_t code_point_count(std::string_view utf8)
{
    std::size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80)  // every byte but a continuation byte starts a character
            ++n;
    return n;
}

}  // namespace bank_draft
