#include "number_words.h"

#include "errors.h"
#include "store/amount_format.h"
#include "translations.h"

#include <unicode/locid.h>
#include <unicode/rbnf.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>
#include <string_view>
#include <vector>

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
        throw Error(t("err_speller_unavailable"));
    return *f;
}

// In the user's language, which may differ from the words' own.
std::string too_large() { return t("err_amount_too_large_for_words"); }

icu::UnicodeString spell(std::int64_t n, bool fr)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out;
    icu::FieldPosition pos;
    const auto& f = speller(fr);
    f.format(n, icu::UnicodeString(fr ? u"%spellout-cardinal-masculine" : u"%spellout-cardinal"), out, pos, status);
    if (U_FAILURE(status))
        throw Error(too_large());
    // Beyond its largest word ICU falls back to digits; a bill must not.
    for (int32_t i = 0; i < out.length(); ++i)
        if (u_isdigit(out.charAt(i)))
            throw Error(too_large());
    return out;
}

// "millions", "milliards", "billions", "billiards": nouns, not numbers.
bool is_scale_noun(std::string_view word) { return word.ends_with("illions") || word.ends_with("illiards"); }

bool is_cent_multiplier(std::string_view word)
{
    for (std::string_view m : {"deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf"})
        if (word == m)
            return true;
    return false;
}

// ICU leaves multiplied "cent" and "quatre-vingt" bare before millions and
// milliards; French grammar wants the plural mark there, as before any noun
// ("deux cents millions", "quatre-vingts milliards"), but not before "mille".
std::string french_plural_marks(const std::string& words)
{
    std::vector<std::string> w;
    for (std::size_t b = 0; b <= words.size();) {
        std::size_t e = words.find(' ', b);
        if (e == std::string::npos)
            e = words.size();
        w.emplace_back(words.substr(b, e - b));
        b = e + 1;
    }
    std::string out;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const bool multiplied = (w[i] == "cent" && i > 0 && is_cent_multiplier(w[i - 1])) ||
                                std::string_view(w[i]).ends_with("quatre-vingt");
        if (multiplied && i + 1 < w.size() && is_scale_noun(w[i + 1]))
            w[i] += 's';
        out += (i ? " " : "") + w[i];
    }
    return out;
}

icu::UnicodeString spell_words(std::int64_t n, bool fr)
{
    icu::UnicodeString u = spell(n, fr);
    if (!fr)
        return u;
    std::string s;
    u.toUTF8String(s);
    return icu::UnicodeString::fromUTF8(french_plural_marks(s));
}

}  // namespace

std::string number_to_words(double amount, std::string_view lang)
{
    const bool fr = lang == "fr";
    // The words say exactly what the three-decimal figure says, carry included.
    const auto parts = split_millimes(amount);
    if (!parts)
        throw Error(too_large());

    icu::UnicodeString text = spell_words(parts->dinars, fr);
    if (parts->millimes == 0) {
        text += u" dinars";
    } else {
        text += fr ? u" dinars et " : u" dinars and ";
        text += spell_words(parts->millimes, fr);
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
