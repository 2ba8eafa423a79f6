/*
 * Turns a layout field key into a translated label; a repeated key's label is built around its
 * base key's label.
 */
#include "field_names.h"

#include "form_layout.h"
#include "translations.h"

namespace bank_draft {

std::string layout_field_name(std::string_view key)
{
    if (!is_layout_field_key(key))
        return std::string(key);
    constexpr std::string_view second = "_2";
    // Recurses on the stem, so "amount_2" first fetches "amount".
    if (key.size() > second.size() && key.ends_with(second) && is_layout_field_key(key.substr(0, key.size() - 2)))
        return t("layout_field_second", {{"name", layout_field_name(key.substr(0, key.size() - 2))}});
    return t("layout_field_" + std::string(key));
}

}  // namespace bank_draft
