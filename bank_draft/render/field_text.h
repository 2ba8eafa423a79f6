#pragma once

#include <string>
#include <string_view>

namespace bank_draft {

struct DraftView;

// "#" + the three-decimal display form in `lang` + "#", or empty for an amount of 0.
std::string bill_amount_text(double amount, std::string_view lang);

// The amount in words in `lang`, or empty for an amount of 0.
std::string bill_amount_words(double amount, std::string_view lang);

// The text that a layout field key places for `record`, amounts in `lang`;
// empty places nothing. One trailing "_2" is dropped, so a value can be
// placed a second time.
std::string draft_field_text(const DraftView& record, std::string_view key, std::string_view lang);

}  // namespace bank_draft
