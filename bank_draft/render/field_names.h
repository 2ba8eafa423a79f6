#pragma once

#include <string>
#include <string_view>

namespace bank_draft {

// The name a user reads for a layout field key in the current language:
// "payee_name" is "Payee name", "amount_2" is "Amount (2nd)". A key that
// places nothing is shown as it is written in the file.
std::string layout_field_name(std::string_view key);

}  // namespace bank_draft
