#include "draft_list_order.h"

#include "records/due_dates.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <memory>
#include <numeric>

namespace bank_draft {
namespace {

struct CollatorClose {
    void operator()(UCollator* c) const { ucol_close(c); }
};
using Collator = std::unique_ptr<UCollator, CollatorClose>;

Collator open_collator(const std::string& language)
{
    UErrorCode status = U_ZERO_ERROR;
    Collator c(ucol_open(language.c_str(), &status));
    if (U_FAILURE(status))
        c.reset();
    return c;
}

// A key that compares as bytes in the collation order of `text`; the text
// itself when no collator could be opened.
std::string sort_key(const UCollator* collator, const std::string& text)
{
    if (!collator)
        return text;
    UErrorCode status = U_ZERO_ERROR;
    std::u16string wide(text.size(), u'\0');
    int32_t length = 0;
    u_strFromUTF8WithSub(wide.data(), static_cast<int32_t>(wide.size()), &length, text.data(),
                         static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        return text;
    std::string key(static_cast<std::size_t>(length) * 4 + 16, '\0');
    for (;;) {
        const int32_t n = ucol_getSortKey(collator, wide.data(), length, reinterpret_cast<uint8_t*>(key.data()),
                                          static_cast<int32_t>(key.size()));
        if (n <= static_cast<int32_t>(key.size())) {
            key.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);  // without the closing zero
            return key;
        }
        key.resize(static_cast<std::size_t>(n));
    }
}

bool is_date_column(DraftListCell cell) { return cell == kDate || cell == kDueDate || cell == kInvoiceDate; }

template <typename Key>
std::vector<std::uint32_t> order_by(const std::vector<Key>& keys, bool descending)
{
    std::vector<std::uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0U);
    if (descending)
        std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return keys[b] < keys[a]; });
    else
        std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return keys[a] < keys[b]; });
    return order;
}

}  // namespace

std::vector<std::uint32_t> draft_list_order(const DraftListRows& rows, int column, bool descending,
                                            const std::string& language)
{
    const std::size_t n = rows.size();
    if (column == 0 || column == kAmount + 1) {
        std::vector<double> keys(n);
        for (std::size_t r = 0; r < n; ++r)
            keys[r] = column == 0 ? static_cast<double>(rows.id(r)) : rows.amount(r);
        return order_by(keys, descending);
    }
    const auto cell = static_cast<DraftListCell>(column - 1);
    const Collator collator = open_collator(language);
    // (is not a date, day number, collation key of the text)
    std::vector<std::tuple<bool, std::int64_t, std::string>> keys(n);
    for (std::size_t r = 0; r < n; ++r) {
        std::string text = rows.text(r, cell);
        if (is_date_column(cell))
            if (auto day = read_due_date(text)) {
                keys[r] = {false, day->time_since_epoch().count(), std::string()};
                continue;
            }
        keys[r] = {true, 0, sort_key(collator.get(), text)};
    }
    return order_by(keys, descending);
}

}  // namespace bank_draft
