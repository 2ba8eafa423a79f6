/*
 * Turns UTF-8 into UTF-16 and that into an ICU sort key, falling back to the text's own bytes when
 * there is no collator or the conversion fails.
 */
#include "collation_key.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

namespace bank_draft {

void CollationKeys::Close::operator()(UCollator* c) const { ucol_close(c); }

CollationKeys::CollationKeys(const std::string& language)
{
    UErrorCode status = U_ZERO_ERROR;
    collator_.reset(ucol_open(language.c_str(), &status));
    if (U_FAILURE(status))
        collator_.reset();
}

CollationKeys::~CollationKeys() = default;

std::string CollationKeys::key(std::string_view text) const
{
    if (!collator_)
        return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    // UTF-16 never takes more units than UTF-8 takes bytes, so this is room enough: a two-byte é
    // becomes one unit.
    std::u16string wide(text.size(), u'\0');
    int32_t length = 0;
    u_strFromUTF8WithSub(wide.data(), static_cast<int32_t>(wide.size()), &length, text.data(),
                         static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        return std::string(text);
    // A first guess at the size: 3 units get 28 bytes.
    std::string key(static_cast<std::size_t>(length) * 4 + 16, '\0');
    for (;;) {
        const int32_t n = ucol_getSortKey(collator_.get(), wide.data(), length, reinterpret_cast<uint8_t*>(key.data()),
                                          static_cast<int32_t>(key.size()));
        // ICU returns the full size needed even when the buffer is too small, so a second pass
        // fits.
        if (n <= static_cast<int32_t>(key.size())) {
            // Zero means that ICU failed, and gives an empty key.
            key.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);  // without the closing zero
            return key;
        }
        key.resize(static_cast<std::size_t>(n));
    }
}

}  // namespace bank_draft
