#include "draft_list_order.h"

#include "records/collation_key.h"
#include "records/due_dates.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <tuple>
#include <unordered_map>

namespace bank_draft {
namespace {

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
    const CollationKeys collator(language);
    std::vector<std::string> collation(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        collation[i] = collator.key(texts[i]);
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
