// The amount reader: typed text in either language, then the forms the
// program makes of the amount it read.
#include "errors.h"
#include "fuzz_support.h"
#include "store/amount_format.h"
#include "store/number_words.h"

#include <cmath>
#include <cstdint>

using namespace bank_draft;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string lang = (data[0] & 1) ? "fr" : "en";
    const auto value = parse_amount(fuzz::text_of(data + 1, size - 1), lang);
    if (!value)
        return 0;
    fuzz::check(std::isfinite(*value), "a parsed amount is finite");
    (void)fmt_amount(*value, 3, lang);
    (void)amount_cell_text(*value, lang);
    try {
        (void)number_to_words(*value, lang);
    } catch (const Error&) {
        // beyond what the words can spell
    }
    // The text the dialog shows for an amount reads back as the same amount.
    const auto back = parse_amount(amount_edit_text(*value), "en");
    fuzz::check(back && *back == *value, "the edit text reads back as the same amount");
    return 0;
}
