#pragma once

#include <array>
#include <string_view>

namespace bank_draft {

// The statuses a draft can be given, in the order the draft dialog offers them.
inline constexpr std::array<const char*, 4> STATUS_KEYS = {"status_active", "status_cancelled", "status_paid",
                                                           "status_expired"};

// A stored status as it reads in the catalogue's language. A draft keeps its
// status in the language of the day it was saved, so either language's text
// of one status names that status; any other text comes back unchanged.
std::string_view status_in_language(std::string_view stored);

}  // namespace bank_draft
