#include "printing/print_refusal.h"

#include "render/bill_composer.h"
#include "render/bill_layout.h"
#include "store/draft_view.h"
#include "translations.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace bank_draft {

namespace {

constexpr std::size_t SHOWN_AMOUNT_BYTES = 32;

// The stored amount, when it is not a finite number.
std::optional<std::string> bad_amount(const DraftView& record)
{
    const Value& v = record.get("amount");
    if (const auto* d = std::get_if<double>(&v)) {
        if (std::isfinite(*d))
            return std::nullopt;
        return std::string(std::isnan(*d) ? "nan" : *d > 0 ? "inf" : "-inf");
    }
    const auto* s = std::get_if<std::string>(&v);
    if (!s)
        return std::nullopt;  // none, or a whole number
    double out = 0;
    const auto [end, ec] = std::from_chars(s->data(), s->data() + s->size(), out);
    if (ec == std::errc() && end == s->data() + s->size() && std::isfinite(out))
        return std::nullopt;
    // Shown cut short, on a character's start: the text may be anything.
    std::size_t n = std::min(s->size(), SHOWN_AMOUNT_BYTES);
    while (n > 0 && n < s->size() && (static_cast<unsigned char>((*s)[n]) & 0xC0) == 0x80)
        --n;
    return s->substr(0, n) + (n < s->size() ? "\u2026" : "");
}

}  // namespace

std::optional<std::string> bill_print_refusal(const DraftView& record, const BillLayout& layout)
{
    if (const auto amount = bad_amount(record))
        return t("print_refused_amount", {{"amount", *amount}});
    if (layout.status == LayoutStatus::bad)
        return t("print_refused_layout", {{"path", layout.path}, {"reason", layout.reason}});
    // The program's layout may be missing (the built-in positions stand in);
    // a drawer's own, meant for its bank's form, may not.
    if (layout.status == LayoutStatus::missing && layout.own())
        return t("print_refused_layout_missing", {{"path", layout.path}});
    if (bill_text_runs(record, layout.layout).empty())
        return t("print_refused_no_value");
    return std::nullopt;
}

}  // namespace bank_draft
