/*
 * Maps a record and a layout field key to the string printed on the bill: the account number and
 * amounts get their own formatting, other keys the stored value's text. Zero numbers come out
 * empty.
 */
#include "field_text.h"

#include "store/amount_format.h"
#include "store/draft_view.h"
#include "store/number_words.h"
#include "store/text_format.h"

#include <variant>

namespace bank_draft {

std::string bill_amount_text(double amount, std::string_view lang)
{
    if (amount == 0.0)
        return {};
    return "#" + fmt_amount(amount, 3, lang) + "#";
}

std::string bill_amount_words(double amount, std::string_view lang)
{
    if (amount == 0.0)
        return {};
    return number_to_words(amount, lang);
}

std::string draft_field_text(const DraftView& record, std::string_view key, std::string_view lang)
{
    std::string_view base = key;
    if (base.size() >= 2 && base.substr(base.size() - 2) == "_2")
        base.remove_suffix(2);

    if (base == "account_number")
        return format_account(record.text("account_number"));
    if (base == "amount")
        return bill_amount_text(record.amount(), lang);
    if (base == "amount_words")
        return bill_amount_words(record.amount(), lang);

    // Looked up without the suffix, so "payee_name_2" reads the same value as "payee_name".
    const Value& v = record.get(base);
    // Integer and floating-point zeros are separate variant types; a stored text "0" matches
    // neither test.
    if (const auto* i = std::get_if<std::int64_t>(&v); i && *i == 0)
        return {};
    if (const auto* d = std::get_if<double>(&v); d && *d == 0.0)
        return {};
    return value_text(v);
}

}  // namespace bank_draft
