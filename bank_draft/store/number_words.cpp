#include "number_words.h"

#include "errors.h"

#include <unicode/locid.h>
#include <unicode/rbnf.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

namespace bank_draft {
namespace {

// Cardinal rule sets named explicitly, so an ICU default that changes does not
// change the bill. English without "and" inside a number: the only "and" on
// the bill is then the one between dinars and millimes. French in the
// masculine, the gender of both "dinar" and "millime" (vingt-et-un, not
// vingt-et-une).
const icu::RuleBasedNumberFormat& speller(bool fr)
{
    static auto make = [](const char* locale) {
        UErrorCode status = U_ZERO_ERROR;
        auto f = std::make_unique<icu::RuleBasedNumberFormat>(icu::URBNF_SPELLOUT, icu::Locale(locale), status);
        if (U_FAILURE(status))
            f.reset();
        return f;
    };
    static const auto en = make("en");
    static const auto french = make("fr");
    const auto& f = fr ? french : en;
    if (!f)
        throw Error("The number speller is not available.");
    return *f;
}

std::string too_large(bool fr)
{
    return fr ? "Le montant est trop grand pour etre ecrit en toutes lettres."
              : "The amount is too large to be written in words.";
}

icu::UnicodeString spell(std::int64_t n, bool fr)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out;
    icu::FieldPosition pos;
    const auto& f = speller(fr);
    f.format(n, icu::UnicodeString(fr ? u"%spellout-cardinal-masculine" : u"%spellout-cardinal"), out, pos, status);
    if (U_FAILURE(status))
        throw Error(too_large(fr));
    // Beyond its largest word ICU falls back to digits; a bill must not.
    for (int32_t i = 0; i < out.length(); ++i)
        if (u_isdigit(out.charAt(i)))
            throw Error(too_large(fr));
    return out;
}

double round_half_even(double x)
{
    double r = std::round(x);
    if (std::fabs(x - std::trunc(x)) == 0.5)
        r = 2.0 * std::round(x / 2.0);
    return r;
}

}  // namespace

std::string number_to_words(double amount, std::string_view lang)
{
    const bool fr = lang == "fr";
    double whole = std::trunc(amount);
    // ICU spells below 10^18; larger amounts (and inf, nan) have no words.
    if (!(std::fabs(whole) < 1e18))
        throw Error(too_large(fr));
    auto millimes = static_cast<std::int64_t>(round_half_even((amount - whole) * 1000.0));

    icu::UnicodeString text = spell(static_cast<std::int64_t>(whole), fr);
    if (millimes == 0) {
        text += u" dinars";
    } else {
        text += fr ? u" dinars et " : u" dinars and ";
        text += spell(millimes, fr);
        text += u" millimes";
    }
    // First character upper-case, all others lower-case, with full case mapping.
    const icu::Locale& root = icu::Locale::getRoot();
    text.toLower(root);
    int32_t first = text.moveIndex32(0, 1);
    icu::UnicodeString head(text, 0, first);
    head.toUpper(root);
    text.replace(0, first, head);
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace bank_draft
