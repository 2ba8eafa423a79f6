// Time of one due-dates tab load (the query of every unpaid draft on the
// tab's worker, its grouping and the table's refill) at 1,000 and 100,000
// drafts (and 1,000,000 with VELMORA_BENCH_MILLION=1), as on selecting the
// tab, Refresh or Mark as Paid.
#include "app_paths.h"
#include "main_window/bank_draft_app.h"
#include "main_window/main_window.h"
#include "query_cancel.h"
#include "records/due_dates.h"
#include "records/widgets/due_dates_tab.h"
#include "store/schema.h"
#include "support/temp_app_dir.h"

#include "bench_sizes.h"
#include "started_register.h"
#include "gui_bench_main.h"

#include <QApplication>
#include <QTableView>
#include <QCoreApplication>
#include <QEventLoop>

#include "process_memory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <map>
#include <memory>

namespace {

using namespace bank_draft;

using bench::register_of;
using bench::Register;
using bench::registers;

// Lets the event loop run until `done`: the work runs on a worker and is
// delivered as a posted event, which wakes the loop.
template <typename Done>
void wait_until(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// From load() to the rows in the table; the GUI thread is free meanwhile.
void load_and_wait(Register& r)
{
    auto* tab = r.window->findChild<DueDatesTab*>(QStringLiteral("due_dates_tab"));
    r.app->load_due_dates();
    wait_until([tab] { return !tab->loading(); });
}

void BM_LoadDueDates(benchmark::State& state)
{
    Register& r = register_of(state.range(0));
    for (auto _ : state)
        load_and_wait(r);
    state.counters["rows"] =
        r.window->findChild<QTableView*>(QStringLiteral("due_dates_table"))->model()->rowCount();
}

// The load after another connection changed the register, as after Mark as
// Paid or a save: every page is read again.
void BM_LoadDueDatesAfterAWrite(benchmark::State& state)
{
    Register& r = register_of(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Connection(DB_PATH).execute("UPDATE drafts SET updated_at = updated_at WHERE id = 1");
        state.ResumeTiming();
        load_and_wait(r);
    }
}

// The core's share: the query and the grouping alone, on one connection or
// in shares on four threads as the tab's worker runs it, with the memory the result holds and the
// peak the query reaches (the high-water mark set back before each run).
void BM_QueryDueDates(benchmark::State& state)
{
    register_of(state.range(0));
    const auto today = due_dates_today();
    double peak_kb = 0, held_kb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::reset_peak();
        const double before = bench::status_kb("VmRSS");
        state.ResumeTiming();
        QueryCancel cancel;
        DueDates groups = query_due_dates(DB_PATH, today, cancel, static_cast<int>(state.range(1)));
        state.PauseTiming();
        peak_kb = std::max(peak_kb, bench::status_kb("VmHWM") - before);
        held_kb = std::max(held_kb, bench::status_kb("VmRSS") - before);
        state.ResumeTiming();
        benchmark::DoNotOptimize(groups);
    }
    state.counters["peak_growth_MB"] = peak_kb / 1024;
    state.counters["held_MB"] = held_kb / 1024;
}

// The load first: the first reads after the register is filled are slower.
// A few runs before timing, as the first loads of a session also pay for the
// memory the process takes from the system.
BENCHMARK(BM_LoadDueDates)
    ->Apply([](auto* b) { bench::register_sizes(b, {1000, 100000}); })
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.3)
    ->UseRealTime();
BENCHMARK(BM_LoadDueDatesAfterAWrite)
    ->Apply([](auto* b) { bench::register_sizes(b, {100000}); })
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.3)
    ->UseRealTime();
BENCHMARK(BM_QueryDueDates)
    ->Apply([](auto* b) {
        for (const int threads : {1, 4}) {
            b->Args({100000, threads});
            if (const char* million = std::getenv("VELMORA_BENCH_MILLION"); million && *million && *million != '0')
                b->Args({1000000, threads});
        }
    })
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.3);

}  // namespace

int main(int argc, char** argv)
{
    return bench::run_gui_benchmarks(argc, argv, [] { registers.clear(); });
}
