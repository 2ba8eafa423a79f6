#include "group_sums.h"

#include <algorithm>
#include <numeric>

namespace bank_draft {

std::uint32_t GroupSums::Dictionary::code(const Field& text)
{
    if (!text)
        return 0;
    auto it = codes.find(*text);
    if (it != codes.end())
        return it->second;
    const auto c = static_cast<std::uint32_t>(texts.size());
    texts.emplace_back(std::string(*text));
    codes.emplace(std::string(*text), c);
    return c;
}

namespace {

constexpr std::uint32_t EMPTY = UINT32_MAX;

using Codes = std::array<std::uint32_t, GroupSums::MAX_FIELDS>;

std::uint64_t hash_of(const Codes& c)
{
    std::uint64_t h = 0x9e3779b97f4a7c15ULL;
    for (auto v : c)
        h = (h ^ v) * 0x100000001b3ULL;
    return h ^ (h >> 29);
}

// Element by element: the library's == calls memcmp, which costs more than
// the four comparisons on the hot path.
bool same(const Codes& a, const Codes& b)
{
    bool equal = true;
    for (std::size_t i = 0; i < a.size(); ++i)
        equal &= a[i] == b[i];
    return equal;
}

// Bits that hold the numbers 0 to n - 1.
unsigned bits_for(std::size_t n)
{
    unsigned b = 0;
    while ((std::size_t{1} << b) < n)
        ++b;
    return b;
}

}  // namespace

GroupSums::Sum& GroupSums::sum_of(const Codes& codes)
{
    // Kept at most half full, so that a probe ends soon.
    if (2 * (entries_.size() + 1) > slots_.size()) {
        slots_.assign(std::max<std::size_t>(64, 4 * slots_.size()), EMPTY);
        const std::size_t mask = slots_.size() - 1;
        for (std::uint32_t i = 0; i < entries_.size(); ++i) {
            std::size_t s = hash_of(entries_[i].first) & mask;
            while (slots_[s] != EMPTY)
                s = (s + 1) & mask;
            slots_[s] = i;
        }
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = hash_of(codes) & mask;; s = (s + 1) & mask) {
        if (slots_[s] == EMPTY) {
            slots_[s] = static_cast<std::uint32_t>(entries_.size());
            return entries_.emplace_back(codes, Sum{}).second;
        }
        if (same(entries_[slots_[s]].first, codes))
            return entries_[slots_[s]].second;
    }
}

void GroupSums::add(std::initializer_list<Field> key, double amount)
{
    Codes codes{};
    std::size_t i = 0;
    for (const auto& field : key)
        if (i < MAX_FIELDS) {
            codes[i] = fields_[i].code(field);
            ++i;
        }
    add(codes, amount);
}

void GroupSums::add(const Codes& codes, double amount)
{
    Sum& s = sum_of(codes);
    s.sum += amount;
    ++s.count;
}

std::vector<GroupSums::Group> GroupSums::sorted(std::initializer_list<bool> descending) &&
{
    // Rank of each code in its field's order, so that groups sort on numbers.
    std::array<std::vector<std::uint32_t>, MAX_FIELDS> rank;
    std::size_t p = 0;
    auto desc = descending.begin();
    for (auto& dict : fields_) {
        const bool down = desc != descending.end() && *desc++;
        std::vector<std::uint32_t> order(dict.texts.size());
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return down ? dict.texts[b] < dict.texts[a] : dict.texts[a] < dict.texts[b];
        });
        rank[p].resize(order.size());
        for (std::uint32_t r = 0; r < order.size(); ++r)
            rank[p][order[r]] = r;
        ++p;
    }
    std::vector<std::pair<Codes, Sum>> entries = std::move(entries_);
    auto ranks = [&](const Codes& c) {
        Codes r{};
        for (std::size_t i = 0; i < MAX_FIELDS; ++i)
            r[i] = rank[i][c[i]];
        return r;
    };
    for (auto& e : entries)
        e.first = ranks(e.first);
    // Tens of thousands of groups: when the ranks fit in one number, sort
    // numbers rather than arrays.
    unsigned total_bits = 0;
    std::array<unsigned, MAX_FIELDS> width{};
    for (std::size_t i = 0; i < MAX_FIELDS; ++i)
        total_bits += width[i] = bits_for(rank[i].size());
    if (total_bits <= 64) {
        std::vector<std::pair<std::uint64_t, std::uint32_t>> keys(entries.size());
        for (std::uint32_t e = 0; e < entries.size(); ++e) {
            std::uint64_t k = 0;
            for (std::size_t i = 0; i < MAX_FIELDS; ++i)
                k = width[i] ? (k << width[i]) | entries[e].first[i] : k;
            keys[e] = {k, e};
        }
        std::sort(keys.begin(), keys.end());
        std::vector<std::pair<Codes, Sum>> in_order;
        in_order.reserve(entries.size());
        for (const auto& [k, e] : keys)
            in_order.push_back(entries[e]);
        entries = std::move(in_order);
    } else {
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    // Back from ranks to texts.
    std::array<std::vector<std::uint32_t>, MAX_FIELDS> code_of;
    for (std::size_t i = 0; i < MAX_FIELDS; ++i) {
        code_of[i].resize(rank[i].size());
        for (std::uint32_t c = 0; c < rank[i].size(); ++c)
            code_of[i][rank[i][c]] = c;
    }
    std::vector<Group> out;
    out.reserve(entries.size());
    for (const auto& [r, s] : entries) {
        Group g;
        for (std::size_t i = 0; i < MAX_FIELDS; ++i)
            g.key[i] = fields_[i].texts[code_of[i][r[i]]];
        g.sum = s.sum;
        g.count = s.count;
        out.push_back(std::move(g));
    }
    return out;
}

}  // namespace bank_draft
