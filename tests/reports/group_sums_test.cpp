#include "reports/group_sums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bank_draft {
namespace {

using Key = GroupSums::Key;
using P = GroupSums::Field;

std::vector<Key> keys(const std::vector<GroupSums::Group>& groups)
{
    std::vector<Key> out;
    for (const auto& g : groups)
        out.push_back(g.key);
    return out;
}

TEST(GroupSums, KeysMatchOnlyWhenEveryFieldMatches)
{
    GroupSums sums;
    sums.add({P("ab"), P("c")}, 1);
    sums.add({P("a"), P("bc")}, 2);        // same bytes, other split
    sums.add({P("ab"), std::nullopt}, 4);  // missing differs from empty
    sums.add({P("ab"), P("")}, 8);
    sums.add({P("ab"), P("c")}, 16);
    sums.add({P("AB"), P("c")}, 32);  // case counts, upper case first
    auto groups = std::move(sums).sorted();
    EXPECT_EQ(keys(groups),
              (std::vector<Key>{{"AB", "c"}, {"a", "bc"}, {"ab", std::nullopt}, {"ab", ""}, {"ab", "c"}}));
    EXPECT_EQ(groups[4].sum, 17);
    EXPECT_EQ(groups[4].count, 2);
    EXPECT_EQ(groups[2].sum, 4);
}

TEST(GroupSums, EachFieldSortsItsOwnWay)
{
    GroupSums sums;
    sums.add({P("2024"), P("b")}, 1);
    sums.add({P("2025"), P("b")}, 1);
    sums.add({P("2024"), std::nullopt}, 1);
    sums.add({P("2024"), P("a")}, 1);
    sums.add({P("2024 "), P("a")}, 1);  // a longer text after its prefix
    auto groups = std::move(sums).sorted({true, false});
    EXPECT_EQ(keys(groups),
              (std::vector<Key>{{"2025", "b"}, {"2024 ", "a"}, {"2024", std::nullopt}, {"2024", "a"}, {"2024", "b"}}));
}

// Short texts are compared as numbers: texts that differ only by a NUL,
// a length or the eighth byte still part.
TEST(GroupSums, EveryDistinctTextIsItsOwnGroup)
{
    using namespace std::string_view_literals;
    const std::vector<std::string_view> texts = {""sv,        "\0"sv,      "a"sv,        "a\0"sv,     "\0a"sv,
                                                 "abcdefg"sv, "abcdefgh"sv, "abcdefgi"sv, "\xFF\xFF"sv, "\xFF"sv};
    GroupSums sums;
    for (int round = 0; round < 2; ++round)
        for (auto t : texts)
            sums.add({P(t)}, 1);
    auto groups = std::move(sums).sorted();
    ASSERT_EQ(groups.size(), texts.size());
    for (const auto& g : groups)
        EXPECT_EQ(g.count, 2) << *g.key[0];
}

// Ranks too wide to pack into one number still come out in order.
TEST(GroupSums, ManyTextsInEveryFieldStillSort)
{
    constexpr int n = 65537;  // 17 bits a field, 68 in all
    GroupSums sums;
    for (int i = 0; i < n; ++i) {
        const std::string a = std::to_string(i), b = std::to_string(n - i), c = std::to_string(i * 7 % n);
        sums.add({P(a), P(b), P(c), P(a)}, 1);
    }
    sums.add({P("0"), P("65537"), P("0"), P("0")}, 1);
    auto groups = std::move(sums).sorted({false, true});
    ASSERT_EQ(groups.size(), std::size_t(n));
    EXPECT_TRUE(std::is_sorted(groups.begin(), groups.end(), [](const auto& x, const auto& y) { return x.key < y.key; }));
    EXPECT_EQ(groups.front().key[0], "0");
    EXPECT_EQ(groups.front().count, 2);
}

// A register read in shares is summed apart and merged: the groups and sums
// are those of one pass, whichever share a text was first seen in.
TEST(GroupSums, MergedSharesEqualOnePass)
{
    GroupSums whole, first, second;
    const struct {
        const char* a;
        const char* b;
        double amount;
    } rows[] = {{"2024", "x", 1}, {"2023", nullptr, 2}, {"2024", "y", 4}, {"2024", "x", 8}, {"a longer text here", "x", 16},
                {"2023", nullptr, 32}, {"2025", "y", 64}};
    std::size_t i = 0;
    for (const auto& r : rows) {
        const P b = r.b ? P(r.b) : std::nullopt;
        whole.add({P(r.a), b}, r.amount);
        (i++ < 3 ? first : second).add({P(r.a), b}, r.amount);
    }
    first.merge(std::move(second));
    const auto merged = std::move(first).sorted({true});
    const auto expected = std::move(whole).sorted({true});
    ASSERT_EQ(keys(merged), keys(expected));
    for (std::size_t g = 0; g < merged.size(); ++g) {
        EXPECT_EQ(merged[g].sum, expected[g].sum);
        EXPECT_EQ(merged[g].count, expected[g].count);
    }
}

// Sums hardly depend on the order of the amounts: a register read in shares,
// or in another order, shows the same total to the thousandth.
TEST(GroupSums, SumsDoNotLoseSmallAmountsBesideLargeOnes)
{
    const std::vector<std::vector<double>> orders = {{1e16, 1, -1e16, 1}, {1, 1e16, 1, -1e16}, {0.1, 0.2, -0.3}};
    const double expected[] = {2, 2, 0};
    for (std::size_t o = 0; o < orders.size(); ++o) {
        GroupSums sums;
        for (double a : orders[o])
            sums.add({P("k")}, a);
        EXPECT_NEAR(std::move(sums).sorted().at(0).sum, expected[o], 1e-15) << o;
    }
}

}  // namespace
}  // namespace bank_draft
