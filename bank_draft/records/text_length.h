#pragma once

#include <cstddef>
#include <string_view>

namespace bank_draft {

// Characters of a UTF-8 text as a user counts them: code points, so that an
// accented letter or a symbol outside the BMP counts once.
std::size_t code_point_count(std::string_view utf8);

}  // namespace bank_draft
