// A run of bills to a fake printer at 600 dpi, as Print Selected runs it on
// its worker: each draft read from the register and composed when its turn
// comes, rasterised and handed to the printer (the fake keeps no pixels).
// Targets on a 2-core machine: under 40 ms a bill over a run of 100, and the
// process's peak memory for a run of 500 within 20 MB of that for 10.

#include "app_paths.h"
#include "printing/print_run.h"
#include "printing/run_bill.h"
#include "settings.h"
#include "store/database.h"
#include "store/schema.h"
#include "support/fake_print_platform.h"
#include "support/temp_app_dir.h"

#include "register_fill.h"

#include "process_memory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace bank_draft;

const std::string EXAMPLES = VELMORA_EXAMPLES_DIR;
const std::string PRINTER = "P";

// Resident memory in MB ("VmRSS" or "VmHWM", the peak).
double memory_mb(const std::string& key) { return bench::status_kb(key) / 1024.0; }
using bench::reset_peak;

// A register of `n` drafts, the example layout in use and printer P keeping
// the bill paper at 600 dpi.
struct RunBench {
    explicit RunBench(std::int64_t n)
    {
        LAYOUT_PATH = EXAMPLES + "/form_layout.json";
        LAYOUT_DIR = EXAMPLES;
        init_db(DB_PATH);
        bench::fill(n);
        Connection conn(DB_PATH);
        for (const auto& row : conn.query("SELECT id, serial FROM drafts ORDER BY id"))
            bills.push_back({std::get<std::int64_t>(row.at(0)), std::get<std::string>(row.at(1))});
        fake.keep_pixels = false;
        fake.printers_table = {bank_draft::testing::FakePrinter(PRINTER)};
        fake.printers_table[0].sheet_by_paper[{1750, 1150}] = bank_draft::testing::printable_mm(168, 104, 600, 600, 3, 5);
        setup.printer = PRINTER;
        setup.paper = PaperSpec{BILL_FORM_NAME, mm(175), mm(115)};
        setup.offset_x_mm = 1.0;
        setup.offset_y_mm = 2.0;
    }

    RunResult run()
    {
        NoSheetLog log;
        PrintRun print_run(setup, log);
        RunHooks hooks;
        const LayoutInUse in_use{LAYOUT_PATH, LAYOUT_DIR};
        hooks.compose = [in_use](const RunBill& b) { return compose_run_bill(DB_PATH, in_use, b); };
        RunResult r = print_run.run(bills, hooks);
        fake.jobs.clear();
        fake.sheets_asked.clear();
        return r;
    }

    bank_draft::testing::TempAppDir dir;
    bank_draft::testing::FakePrintPlatform fake;
    RunSetup setup;
    std::vector<RunBill> bills;
};

bool all_printed(const RunResult& r)
{
    for (const SheetOutcome& s : r.sheets)
        if (s.kind != SheetOutcome::Kind::printed)
            return false;
    return true;
}

// The time of a bill within a run of 100.
void BM_RunOf100(benchmark::State& state)
{
    RunBench bench(100);
    double seconds = 0;
    double cpu_seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpu_start = std::clock();
        const RunResult r = bench.run();
        cpu_seconds += static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!all_printed(r))
            state.SkipWithError("not every bill printed");
    }
    // Wall time, and the CPU time the process spent (on a shared machine the
    // wall time also holds the waits for a core).
    const double bills = 100.0 * static_cast<double>(state.iterations());
    state.counters["ms_per_bill"] = 1000.0 * seconds / bills;
    state.counters["cpu_ms_per_bill"] = 1000.0 * cpu_seconds / bills;
}

// Its first part: reading and composing a bill, without the raster and job.
void BM_ComposeRunBill(benchmark::State& state)
{
    RunBench bench(100);
    const LayoutInUse in_use{LAYOUT_PATH, LAYOUT_DIR};
    std::size_t i = 0;
    for (auto _ : state) {
        const ComposedBill c = compose_run_bill(DB_PATH, in_use, bench.bills[i++ % bench.bills.size()]);
        benchmark::DoNotOptimize(c.pdf.path().data());
    }
}

// The process's peak memory over a run of `n` bills: what the run adds to
// what the process held before it.
void BM_RunPeakMemory(benchmark::State& state)
{
    RunBench bench(state.range(0));
    const double before = memory_mb("VmRSS");
    reset_peak();
    for (auto _ : state)
        if (!all_printed(bench.run()))
            state.SkipWithError("not every bill printed");
    state.counters["peak_MB"] = memory_mb("VmHWM");
    state.counters["run_peak_MB"] = memory_mb("VmHWM") - before;
}

BENCHMARK(BM_RunOf100)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(false);
BENCHMARK(BM_ComposeRunBill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunPeakMemory)->Arg(10)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
