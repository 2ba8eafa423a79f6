#pragma once

#include "group_sums.h"
#include "store/value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bank_draft {

class Connection;
class QueryCancel;

// Where a report reads from off the GUI thread: the register at `db_path`,
// read by up to `threads` connections of the report's own at once, each
// over a share of the drafts' ids; `cancel` (when given) interrupts them all.
// The shares are read one after the other by the database's clock, not as
// one snapshot: a write that lands between them shows in the next refresh.
struct ReportSource {
    std::string db_path;
    int threads = 1;
    QueryCancel* cancel = nullptr;
};

// Drafts whose id is first to last, both included.
struct IdRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
};

// A report's reading of the drafts of `range` (none: all of them) into
// `sums`, counting the drafts left out for an amount that is not a number.
using PartScan = std::function<void(Connection& conn, const std::optional<IdRange>& range, GroupSums& sums,
                                    std::int64_t& left_out)>;

// " WHERE id BETWEEN ?1 AND ?2" for a range, else nothing; its values.
std::string range_clause(const std::optional<IdRange>& range);
std::vector<Value> range_params(const std::optional<IdRange>& range);

// Runs `scan` over every draft of the source, in shares on several threads
// when the register is large enough to gain from it, and merges the sums.
// Throws what a share threw; QueryCancelled once cancelled.
GroupSums sum_in_parts(const ReportSource& source, const PartScan& scan, std::int64_t& left_out);

// The ranges of about `min_drafts` drafts or more each, at most `parts` of
// them, that cover the ids from `lowest` to `highest`; one (none) when the
// register is too small to share.
std::vector<std::optional<IdRange>> id_ranges(std::int64_t lowest, std::int64_t highest, int parts,
                                              std::int64_t min_drafts);

}  // namespace bank_draft
