#pragma once

#include "records/draft_list_query.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bank_draft {

// The rows of `rows` in the order of list column `column` (0 is the id, then
// the cells in DraftListCell order): ids and amounts as numbers, the three
// date columns as calendar dates (a date that is not day/month/year comes
// after every real one, in collation order of its text), every other text
// in the collation order of `language`. Equal keys keep the query's order, in
// both directions, so that a sort is the same on every reload.
std::vector<std::uint32_t> draft_list_order(const DraftListRows& rows, int column, bool descending,
                                            const std::string& language);

}  // namespace bank_draft
