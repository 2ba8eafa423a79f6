#include "reports/group_sums.h"

#include <gtest/gtest.h>

namespace bank_draft {
namespace {

TEST(GroupSums, KeysMatchOnlyWhenEveryPartMatches)
{
    GroupSums sums;
    using P = GroupSums::Part;
    sums.add({P("ab"), P("c")}, 1);
    sums.add({P("a"), P("bc")}, 2);       // same bytes, other split
    sums.add({P("ab"), std::nullopt}, 4);  // missing differs from empty
    sums.add({P("ab"), P("")}, 8);
    sums.add({P("ab"), P("c")}, 16);
    sums.add({P("AB"), P("c")}, 32);      // case counts
    auto groups = std::move(sums).take();
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[0].key, (std::vector<std::optional<std::string>>{"ab", "c"}));
    EXPECT_EQ(groups[0].sum, 17);
    EXPECT_EQ(groups[0].count, 2);
    EXPECT_EQ(groups[1].sum, 2);
    EXPECT_EQ(groups[2].key[1], std::nullopt);
    EXPECT_EQ(groups[2].sum, 4);
    EXPECT_EQ(groups[3].key[1], std::optional<std::string>(""));
    EXPECT_EQ(groups[4].sum, 32);
}

}  // namespace
}  // namespace bank_draft
