// The draft list's queries alone, on one kept connection as the list's
// worker holds it: the ids in the list's order, to the first screen and to
// the end, newest first and sorted by payee, serial, due date, amount and
// invoice number; a window of 200 rows in the middle of the list; the
// register's count. Targets at 1,000,000 drafts (VELMORA_BENCH_MILLION=1):
// first screen < 40 ms, window < 10 ms.
#include "app_paths.h"
#include "query_cancel.h"
#include "records/draft_list_query.h"
#include "records/draft_store.h"
#include "store/database.h"
#include "store/schema.h"

#include "bench_sizes.h"
#include "register_fill.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace {

using namespace bank_draft;
using Clock = std::chrono::steady_clock;

// A kept connection to each size's register, which has the list's indexes
// as every register the program makes does.
std::map<std::int64_t, std::unique_ptr<Connection>> list_connections;

Connection& register_of(std::int64_t n)
{
    const std::string path = bench::filled_register(n).path();
    init_paths(path);
    auto& conn = list_connections[n];
    if (!conn)
        conn = std::make_unique<Connection>(DB_PATH);
    return *conn;
}

constexpr int kPayeeColumn = static_cast<int>(kPayee) + 1;
constexpr int kSerialColumn = static_cast<int>(kSerial) + 1;
constexpr int kDueDateColumn = static_cast<int>(kDueDate) + 1;
constexpr int kAmountColumn = static_cast<int>(kAmount) + 1;
// Sorted whole, by one sort of every draft's collation key: what a serial
// sort costs once the register holds a serial of other characters.
constexpr int kInvoiceNumberColumn = static_cast<int>(kInvoiceNumber) + 1;

DraftListRequest request_for(std::optional<int> column) { return {"", column, false, "fr"}; }

// Until the first screen is told, then cancelled as the next keystroke
// would: what the user waits for before the list shows.
void BM_IdsFirstScreen(benchmark::State& state, std::optional<int> column)
{
    Connection& conn = register_of(state.range(0));
    const DraftListRequest request = request_for(column);
    for (auto _ : state) {
        QueryCancel cancel;
        const auto start = Clock::now();
        Clock::time_point shown;
        try {
            draft_list_ids(
                conn, request, cancel,
                [&](const std::vector<std::int64_t>& ids) {
                    shown = Clock::now();
                    benchmark::DoNotOptimize(ids.data());
                    cancel.cancel();
                },
                200);
        } catch (const QueryCancelled&) {
        }
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
    }
}

void BM_IdsComplete(benchmark::State& state, std::optional<int> column)
{
    Connection& conn = register_of(state.range(0));
    const DraftListRequest request = request_for(column);
    std::size_t n = 0;
    for (auto _ : state) {
        QueryCancel cancel;
        n = draft_list_ids(conn, request, cancel).size();
    }
    state.counters["ids"] = static_cast<double>(n);
}

// The window a jump to the middle of the list fetches, in the list sorted by
// payee: its ids are spread over the whole register.
void BM_WindowInTheMiddle(benchmark::State& state)
{
    Connection& conn = register_of(state.range(0));
    QueryCancel cancel;
    const std::vector<std::int64_t> ids = draft_list_ids(conn, request_for(kPayeeColumn), cancel);
    const std::span<const std::int64_t> window = std::span(ids).subspan(ids.size() / 2, 200);
    std::size_t rows = 0;
    for (auto _ : state)
        rows = draft_list_window(conn, window).size();
    state.counters["rows"] = static_cast<double>(rows);
}

// The register's count beside a search's, as the list asks it.
void BM_Total(benchmark::State& state)
{
    register_of(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(count_drafts(DB_PATH));
}

void sizes(benchmark::internal::Benchmark* b) { bench::register_sizes(b, {10000, 100000}); }

BENCHMARK_CAPTURE(BM_IdsFirstScreen, newest_first, std::nullopt)
    ->Apply(sizes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IdsFirstScreen, by_payee, kPayeeColumn)
    ->Apply(sizes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IdsFirstScreen, by_serial, kSerialColumn)
    ->Apply(sizes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IdsFirstScreen, by_due_date, kDueDateColumn)
    ->Apply(sizes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IdsFirstScreen, by_amount, kAmountColumn)
    ->Apply(sizes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IdsFirstScreen, by_invoice_number, kInvoiceNumberColumn)
    ->Apply(sizes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IdsComplete, newest_first, std::nullopt)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IdsComplete, by_payee, kPayeeColumn)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IdsComplete, by_serial, kSerialColumn)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IdsComplete, by_due_date, kDueDateColumn)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IdsComplete, by_amount, kAmountColumn)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IdsComplete, by_invoice_number, kInvoiceNumberColumn)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowInTheMiddle)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Total)->Apply(sizes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    list_connections.clear();
    bench::filled_registers().clear();
    return 0;
}
