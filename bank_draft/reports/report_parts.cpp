#include "report_parts.h"

#include "query_cancel.h"
#include "store/cancel_scope.h"
#include "errors.h"
#include "store/database.h"
#include "store/row_scan.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

namespace bank_draft {

namespace {

// Below this many drafts a share costs more in threads and connections
// than it saves.
constexpr std::int64_t MIN_DRAFTS_PER_PART = 20000;

// Clears the interrupt set on the request's token before the shares it
// reaches go away.
class InterruptAll {
public:
    InterruptAll(QueryCancel* outer, std::vector<std::unique_ptr<QueryCancel>>& parts) : outer_(outer)
    {
        if (!outer_)
            return;
        outer_->set_interrupt([&parts] {
            for (auto& p : parts)
                p->cancel();
        });
    }
    ~InterruptAll()
    {
        if (outer_)
            outer_->clear_interrupt();
    }
    InterruptAll(const InterruptAll&) = delete;
    InterruptAll& operator=(const InterruptAll&) = delete;

private:
    QueryCancel* outer_;
};

}  // namespace

std::string range_clause(const std::optional<IdRange>& range) { return range ? " WHERE id BETWEEN ?1 AND ?2" : ""; }

std::vector<Value> range_params(const std::optional<IdRange>& range)
{
    if (!range)
        return {};
    return {Value{range->first}, Value{range->last}};
}

std::vector<std::optional<IdRange>> id_ranges(std::int64_t lowest, std::int64_t highest, int parts,
                                              std::int64_t min_drafts)
{
    const std::int64_t span = highest >= lowest ? highest - lowest + 1 : 0;
    const std::int64_t n = std::clamp<std::int64_t>(min_drafts > 0 ? span / min_drafts : 1, 1, std::max(parts, 1));
    if (n <= 1)
        return {std::nullopt};
    std::vector<std::optional<IdRange>> ranges;
    std::int64_t first = lowest;
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int64_t last = i + 1 == n ? highest : lowest + span * (i + 1) / n - 1;
        ranges.push_back(IdRange{first, last});
        first = last + 1;
    }
    // The ids the first and last ranges do not name: none below the lowest
    // or above the highest at the time they were read, but a draft added
    // since is counted in the next refresh rather than lost here.
    ranges.front()->first = INT64_MIN;
    ranges.back()->last = INT64_MAX;
    return ranges;
}

namespace {

// A share reads its range once, on a connection opened for that read alone:
// a page cache larger than what one pass looks up again (the payees and
// drawers) would only add to the process's memory, once per share. A
// server's connection comes from the pool and keeps nothing of the file's.
std::unique_ptr<Connection> share_connection(const std::string& db_path)
{
    auto conn = std::make_unique<Connection>(db_path);
    if (!conn->is_server())
        conn->execute("PRAGMA cache_size = -512");
    return conn;
}

}  // namespace

GroupSums sum_in_parts(const ReportSource& source, const PartScan& scan, std::int64_t& left_out)
{
    if (source.cancel)
        source.cancel->throw_if_cancelled();
    std::vector<std::optional<IdRange>> ranges{std::nullopt};
    auto first_conn = share_connection(source.db_path);
    if (source.threads > 1) {
        std::optional<CancelScope> scope;
        if (source.cancel)
            scope.emplace(*source.cancel, *first_conn);
        try {
            // Apart: together they would read every row rather than the two ends.
            RowScan bounds(*first_conn, "SELECT (SELECT min(id) FROM drafts), (SELECT max(id) FROM drafts)");
            if (bounds.next() && bounds.integer(0) && bounds.integer(1))
                ranges = id_ranges(*bounds.integer(0), *bounds.integer(1), source.threads, MIN_DRAFTS_PER_PART);
        } catch (const DbError&) {
            if (source.cancel)
                source.cancel->throw_if_cancelled();  // interrupted: no failure
            throw;
        }
    }
    const std::size_t n = ranges.size();
    std::vector<std::unique_ptr<QueryCancel>> cancels;
    for (std::size_t i = 0; i < n; ++i)
        cancels.push_back(std::make_unique<QueryCancel>());
    std::vector<GroupSums> sums(n);
    std::vector<std::int64_t> counts(n, 0);
    std::vector<std::exception_ptr> errors(n);
    std::atomic<int> first_failure{-1};
    {
        const InterruptAll interrupt(source.cancel, cancels);
        auto run = [&](std::size_t i, std::unique_ptr<Connection> conn) {
            try {
                if (!conn)
                    conn = share_connection(source.db_path);
                const CancelScope scope(*cancels[i], *conn);
                // SQLite forgets an interrupt that comes before a statement
                // runs: a share cancelled by then does not begin.
                cancels[i]->throw_if_cancelled();
                scan(*conn, ranges[i], sums[i], counts[i]);
            } catch (...) {
                errors[i] = std::current_exception();
                int none = -1;
                first_failure.compare_exchange_strong(none, static_cast<int>(i));
                // The others' result is of no use now: let them stop.
                for (auto& c : cancels)
                    c->cancel();
            }
        };
        std::vector<std::thread> threads;
        for (std::size_t i = 1; i < n; ++i)
            threads.emplace_back(run, i, nullptr);
        run(0, std::move(first_conn));
        for (auto& t : threads)
            t.join();
    }
    if (source.cancel)
        source.cancel->throw_if_cancelled();
    // Not the interruption of the shares the first failure stopped.
    if (first_failure >= 0)
        std::rethrow_exception(errors[static_cast<std::size_t>(first_failure.load())]);
    left_out = 0;
    for (std::size_t i = 1; i < n; ++i)
        sums[0].merge(std::move(sums[i]));
    for (auto c : counts)
        left_out += c;
    return std::move(sums[0]);
}

}  // namespace bank_draft
