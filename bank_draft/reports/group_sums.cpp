/*
 * Sums and counts amounts per distinct key of texts. Each field's dictionary turns a text into a
 * small number, and the array of numbers finds its group in an open-addressing table of places in
 * entries_. Groups from another instance are merged by translating its numbers into this one's. At
 * the end the texts are ranked once per field, and the groups are sorted on those ranks.
 */
#include "group_sums.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace bank_draft {

std::uint32_t GroupSums::Dictionary::add_text(std::string_view text)
{
    const auto c = static_cast<std::uint32_t>(texts.size());
    texts.emplace_back(std::string(text));
    return c;
}

std::uint32_t GroupSums::Dictionary::short_code(std::string_view text)
{
    // The bytes, and the length in the top byte so that no key is 0.
    std::uint64_t key = 0;
    for (unsigned char c : text)
        key = key << 8 | c;
    // At most seven bytes come in, so they stay below the length byte. "ab" gives 0x6162 with 3 on
    // top; the empty text gives 1 on top, distinct from a free slot's 0.
    key |= std::uint64_t(text.size() + 1) << 56;
    // At most half full: the 17th text turns 32 slots into 64. The size stays a power of two,
    // which the masks need. Entries carry their numbers along, so codes already handed out stay
    // valid.
    if (2 * (short_count + 1) > short_codes.size()) {
        std::vector<std::pair<std::uint64_t, std::uint32_t>> old(std::max<std::size_t>(32, 2 * short_codes.size()));
        old.swap(short_codes);
        for (const auto& entry : old)
            if (entry.first) {
                std::size_t s = (entry.first * 0x9e3779b97f4a7c15ULL) >> 40 & (short_codes.size() - 1);
                while (short_codes[s].first)
                    s = (s + 1) & (short_codes.size() - 1);
                short_codes[s] = entry;
            }
    }
    const std::size_t mask = short_codes.size() - 1;
    // Must probe as the rebuild above does, or moved entries would not be found. Free slots are
    // always left, so the loop ends.
    for (std::size_t s = (key * 0x9e3779b97f4a7c15ULL) >> 40 & mask;; s = (s + 1) & mask) {
        if (short_codes[s].first == key)
            return short_codes[s].second;
        if (!short_codes[s].first) {
            ++short_count;
            short_codes[s] = {key, add_text(text)};
            return short_codes[s].second;
        }
    }
}

std::uint32_t GroupSums::Dictionary::code(const Field& text)
{
    if (!text)
        return 0;
    // Both tables number their texts through add_text, so a short and a long text never share a
    // code.
    if (text->size() < 8)
        return short_code(*text);
    auto it = codes.find(*text);
    if (it != codes.end())
        return it->second;
    const auto c = add_text(*text);
    codes.emplace(std::string(*text), c);
    return c;
}

namespace {

// Marks a free slot; any other value is a place in entries_.
constexpr std::uint32_t EMPTY = UINT32_MAX;

using Codes = std::array<std::uint32_t, GroupSums::MAX_FIELDS>;

std::uint64_t hash_of(const Codes& c)
{
    std::uint64_t h = 0x9e3779b97f4a7c15ULL;
    for (auto v : c)
        h = (h ^ v) * 0x100000001b3ULL;
    // Multiplying carries bits only upwards, so the high half is folded down into the low bits
    // that the mask keeps.
    return h ^ (h >> 29);
}

// Element by element: the library's == calls memcmp, which costs more than
// the five comparisons on the hot path.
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
    // 5 numbers need 3 bits; a single one needs none.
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
        // Only the slots are rebuilt, from entries_, whose places do not change. The 33rd group
        // takes 64 slots to 256.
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
            // The size before the append is the new entry's place.
            slots_[s] = static_cast<std::uint32_t>(entries_.size());
            return entries_.emplace_back(codes, Sum{}).second;
        }
        if (same(entries_[slots_[s]].first, codes))
            return entries_[slots_[s]].second;
    }
}

void GroupSums::add(std::initializer_list<Field> key, double amount)
{
    // Fields the key leaves out keep code 0, the code of a field without a value, so both fall
    // into one group. Fields past MAX_FIELDS are ignored.
    Codes codes{};
    std::size_t i = 0;
    for (const auto& field : key)
        if (i < MAX_FIELDS) {
            codes[i] = fields_[i].code(field);
            ++i;
        }
    add(codes, amount);
}

void GroupSums::Sum::add(double amount)
{
    const double t = sum + amount;
    // Collects what rounding drops from the smaller operand: 1e16 + 1 stays 1e16 in sum, and the 1
    // goes here. It needs the old sum, so sum is replaced last.
    compensation += std::fabs(sum) >= std::fabs(amount) ? (sum - t) + amount : (amount - t) + sum;
    sum = t;
}

void GroupSums::add(const Codes& codes, double amount)
{
    Sum& s = sum_of(codes);
    s.add(amount);
    ++s.count;
}

void GroupSums::merge(GroupSums&& other)
{
    // Each field's codes of `other` turned into ours once, not per group.
    std::array<std::vector<std::uint32_t>, MAX_FIELDS> ours;
    for (std::size_t f = 0; f < MAX_FIELDS; ++f) {
        const auto& texts = other.fields_[f].texts;
        ours[f].resize(texts.size());
        for (std::size_t c = 0; c < texts.size(); ++c)
            ours[f][c] = texts[c] ? fields_[f].code(std::string_view(*texts[c])) : 0;
    }
    for (const auto& [codes, theirs] : other.entries_) {
        Codes mine{};
        for (std::size_t f = 0; f < MAX_FIELDS; ++f)
            mine[f] = ours[f][codes[f]];
        Sum& s = sum_of(mine);
        // The two parts go in separately, so that the other side's rounding remainder is not lost
        // in its large sum. Sum::add leaves the count alone; it is added once below.
        s.add(theirs.sum);
        s.add(theirs.compensation);
        s.count += theirs.count;
    }
}

std::vector<GroupSums::Group> GroupSums::sorted(std::initializer_list<bool> descending) &&
{
    // Rank of each code in its field's order, so that groups sort on numbers.
    std::array<std::vector<std::uint32_t>, MAX_FIELDS> rank;
    std::array<unsigned, MAX_FIELDS> width{};
    unsigned total_bits = 0;
    auto desc = descending.begin();
    for (std::size_t f = 0; f < MAX_FIELDS; ++f) {
        const auto& texts = fields_[f].texts;
        // Fields beyond the end of the list sort ascending.
        const bool down = desc != descending.end() && *desc++;
        std::vector<std::uint32_t> order(texts.size());
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return down ? texts[b] < texts[a] : texts[a] < texts[b];
        });
        rank[f].resize(order.size());
        // Turns the order around: if codes 0 to 3 sort as 0, 3, 1, 2, their ranks are 0, 2, 3, 1.
        for (std::uint32_t r = 0; r < order.size(); ++r)
            rank[f][order[r]] = r;
        total_bits += width[f] = bits_for(order.size());
    }

    // The groups' places in entries_, in order.
    std::vector<std::uint32_t> order(entries_.size());
    if (total_bits <= 64) {
        // Tens of thousands of groups: when the ranks fit in one number, sort
        // numbers rather than arrays.
        std::vector<std::pair<std::uint64_t, std::uint32_t>> keys(entries_.size());
        for (std::uint32_t e = 0; e < entries_.size(); ++e) {
            std::uint64_t k = 0;
            // The first field lands in the highest bits and so decides first. With widths 3 and 2,
            // ranks 5 and 1 give 5 * 4 + 1 = 21.
            for (std::size_t f = 0; f < MAX_FIELDS; ++f)
                if (width[f])
                    k = (k << width[f]) | rank[f][entries_[e].first[f]];
            keys[e] = {k, e};
        }
        std::sort(keys.begin(), keys.end());
        for (std::size_t i = 0; i < keys.size(); ++i)
            order[i] = keys[i].second;
    } else {
        // Arrays compare field by field from the first, which gives the same order as the packed
        // numbers.
        auto ranks = [&](std::uint32_t e) {
            Codes r{};
            for (std::size_t f = 0; f < MAX_FIELDS; ++f)
                r[f] = rank[f][entries_[e].first[f]];
            return r;
        };
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return ranks(a) < ranks(b); });
    }

    std::vector<Group> out(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto& [codes, s] = entries_[order[i]];
        Group& g = out[i];
        // Codes become texts again only here, once per group.
        for (std::size_t f = 0; f < MAX_FIELDS; ++f)
            g.key[f] = fields_[f].texts[codes[f]];
        g.sum = s.total();
        g.count = s.count;
    }
    return out;
}

}  // namespace bank_draft
