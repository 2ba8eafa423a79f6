#pragma once

#include "group_sums.h"
#include "store/row_scan.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bank_draft {

// The group number of each payee id in one field of `sums`, grouped by name
// and worked out once per id rather than once per draft. Ids are counted up
// from 1 by the database, so a vector holds them; an id far beyond is looked
// up each time.
class PayeeCodes {
public:
    PayeeCodes(Connection& conn, GroupSums& sums, std::size_t field);
    std::uint32_t of(std::optional<std::int64_t> id);

private:
    PayeeNames names_;
    GroupSums& sums_;
    std::size_t field_;
    std::vector<std::uint32_t> codes_;
};

// The group number of each stored status in one field of `sums`, as the
// status reads in the current language, so that both languages' texts of a
// status share a group. A register holds a handful of status texts: they
// are remembered in a short list; past that, each draft's is looked up.
class StatusCodes {
public:
    StatusCodes(GroupSums& sums, std::size_t field) : sums_(sums), field_(field) {}
    std::uint32_t of(std::optional<std::string_view> stored);

private:
    GroupSums& sums_;
    std::size_t field_;
    std::vector<std::pair<std::string, std::uint32_t>> seen_;
};

}  // namespace bank_draft
