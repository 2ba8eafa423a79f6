#include "draft_list_order.h"

#include "records/due_dates.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <tuple>
#include <unordered_map>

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
        // An amount that is not a number sorts below every other: NaN has no order.
        for (double& k : keys)
            if (std::isnan(k))
                k = -std::numeric_limits<double>::infinity();
        return order_by(keys, descending);
    }
    const auto cell = static_cast<DraftListCell>(column - 1);
    // Many drafts share a text (a payee, a status): each distinct text is
    // collated once, and the rows compare the ranks of their texts.
    std::unordered_map<std::string, std::uint32_t> distinct;
    std::vector<std::string> texts;
    // (is not a date, day number, index of the text; its rank once known)
    std::vector<std::tuple<bool, std::int64_t, std::uint32_t>> keys(n);
    for (std::size_t r = 0; r < n; ++r) {
        std::string text = rows.text(r, cell);
        if (is_date_column(cell))
            if (auto day = read_due_date(text)) {
                keys[r] = {false, day->time_since_epoch().count(), 0};
                continue;
            }
        auto [at, added] = distinct.try_emplace(std::move(text), static_cast<std::uint32_t>(texts.size()));
        if (added)
            texts.push_back(at->first);
        keys[r] = {true, 0, at->second};
    }
    const Collator collator = open_collator(language);
    std::vector<std::string> collation(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        collation[i] = sort_key(collator.get(), texts[i]);
    std::vector<std::uint32_t> rank(texts.size());
    const std::vector<std::uint32_t> by_text = order_by(collation, false);
    for (std::size_t i = 0; i < by_text.size(); ++i)
        // Texts that collate equal share a rank, so their rows keep the query's order.
        rank[by_text[i]] = i > 0 && collation[by_text[i]] == collation[by_text[i - 1]] ? rank[by_text[i - 1]]
                                                                                        : static_cast<std::uint32_t>(i);
    for (auto& key : keys)
        if (std::get<0>(key))
            std::get<2>(key) = rank[std::get<2>(key)];
    return order_by(keys, descending);
}

}  // namespace bank_draft
