// Reports at 100,000 drafts (and 1,000,000 with VELMORA_BENCH_MILLION=1):
// the totals as the tabs read them off the GUI thread and as the user waits
// for them, each chart's data and its layout (which runs on every resize
// step), and the CSV export with the memory it takes.
#include "app_paths.h"
#include "reports/charts.h"
#include "reports/csv_export.h"
#include "reports/totals.h"
#include "reports/widgets/chart_canvas.h"
#include "reports/widgets/csv_export_command.h"
#include "reports/widgets/totals_table.h"
#include "settings.h"
#include "store/database.h"
#include "store/row_scan.h"
#include "store/shared_reader.h"
#include "store/schema.h"
#include "support/temp_app_dir.h"

#include "bench_sizes.h"
#include "gui_bench_main.h"
#include "register_fill.h"

#include <QApplication>
#include <QImage>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include "process_memory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace bank_draft {
namespace {

// A few runs before timing: the first loads of a session also pay for the
// memory the process takes from the system, which a report then reuses.
constexpr double WARM_UP = 0.3;

// One register per size, filled once and kept for the whole run.
testing::TempAppDir& register_of(std::int64_t n)
{
    testing::TempAppDir& dir = bench::filled_register(n);
    init_paths(dir.path());
    apply_language("en");
    return dir;
}

// Lets the event loop run until `done`: the work runs on a worker and is
// delivered as a posted event, which wakes the loop.
template <typename Done>
void wait_until(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// As the tabs read: on their worker, over a few threads of their own.
ReportSource tab_source() { return ReportSource{DB_PATH, std::clamp(QThread::idealThreadCount(), 1, 4), nullptr}; }

void kinds_and_sizes(benchmark::internal::Benchmark* b, int kinds)
{
    for (int k = 0; k < kinds; ++k) {
        b->Args({k, 100000});
        if (const char* million = std::getenv("VELMORA_BENCH_MILLION"); million && *million && *million != '0')
            b->Args({k, 1000000});
    }
}

const char* const TOTALS_NAMES[] = {"by month", "by payee", "by status"};

// The totals query as a tab runs it on its worker.
void BM_Totals(benchmark::State& state)
{
    register_of(state.range(1));
    const auto kind = static_cast<TotalsKind>(state.range(0));
    state.SetLabel(TOTALS_NAMES[state.range(0)]);
    std::size_t rows = 0;
    for (auto _ : state)
        rows = query_totals(tab_source(), kind).size();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_Totals)
    ->Apply([](auto* b) { kinds_and_sizes(b, 3); })
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(WARM_UP);

// The same on one connection and one thread: what the shares save.
void BM_TotalsOneThread(benchmark::State& state)
{
    register_of(state.range(1));
    const auto kind = static_cast<TotalsKind>(state.range(0));
    state.SetLabel(TOTALS_NAMES[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(query_totals(ReportSource{DB_PATH, 1, nullptr}, kind));
}
BENCHMARK(BM_TotalsOneThread)
    ->Apply([](auto* b) { kinds_and_sizes(b, 3); })
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(WARM_UP);

// What the user waits for: from load() to the rows in the table, the GUI
// thread free meanwhile.
void BM_TotalsTableLoad(benchmark::State& state)
{
    register_of(state.range(1));
    const auto kind = static_cast<TotalsKind>(state.range(0));
    state.SetLabel(TOTALS_NAMES[state.range(0)]);
    TotalsTable table(kind);
    for (auto _ : state) {
        table.load();
        wait_until([&] { return !table.loading(); });
    }
    state.counters["rows"] = double(table.model()->rowCount());
}
BENCHMARK(BM_TotalsTableLoad)
    ->Apply([](auto* b) { kinds_and_sizes(b, 3); })
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(WARM_UP)
    ->UseRealTime();

// The load after another connection changed the register, as after a save.
void BM_TotalsLoadAfterAWrite(benchmark::State& state)
{
    register_of(state.range(1));
    const auto kind = static_cast<TotalsKind>(state.range(0));
    state.SetLabel(TOTALS_NAMES[state.range(0)]);
    for (auto _ : state) {
        state.PauseTiming();
        Connection(DB_PATH).execute("UPDATE drafts SET updated_at = updated_at WHERE id = 1");
        state.ResumeTiming();
        benchmark::DoNotOptimize(query_totals(tab_source(), kind));
    }
}
BENCHMARK(BM_TotalsLoadAfterAWrite)
    ->Apply([](auto* b) { kinds_and_sizes(b, 3); })
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(WARM_UP);

// Each chart's data as the charts tab reads it on its worker.
void BM_ChartData(benchmark::State& state)
{
    register_of(state.range(1));
    const auto& choice = CHART_CHOICES[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(std::string(choice.value));
    for (auto _ : state)
        benchmark::DoNotOptimize(query_chart_data(tab_source(), chart_kind(choice.value)));
}
BENCHMARK(BM_ChartData)
    ->Apply([](auto* b) { kinds_and_sizes(b, 5); })
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(WARM_UP);

// One resize step on the GUI thread: the layout of the data read last, and
// the painting.
void BM_ChartResizeStep(benchmark::State& state)
{
    register_of(state.range(1));
    const auto& choice = CHART_CHOICES[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(std::string(choice.value));
    const ChartData data = query_chart_data(tab_source(), chart_kind(choice.value));
    ChartCanvas canvas;
    canvas.resize(1190, 560);
    QImage image(canvas.size(), QImage::Format_RGB32);
    std::size_t items = 0;
    for (auto _ : state) {
        canvas.set_drawing(lay_out_chart(data, canvas.width(), canvas.height()));
        canvas.render(&image);
        items = canvas.drawing().items.size();
    }
    state.counters["items"] = double(items);
}
BENCHMARK(BM_ChartResizeStep)
    ->Apply([](auto* b) { kinds_and_sizes(b, 5); })
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(WARM_UP);

// The floor under every report: SQLite handing over the columns a report
// reads, with nothing done with them, on one connection.
void BM_ReadColumnsOnly(benchmark::State& state)
{
    register_of(state.range(1));
    const char* sql[] = {"SELECT due_date, amount FROM drafts", "SELECT due_date, amount, payee_id, status FROM drafts"};
    const auto which = state.range(0);
    state.SetLabel(which ? "by status's columns" : "by month's columns");
    for (auto _ : state) {
        RowScan scan(shared_reader(DB_PATH), sql[which]);
        double sum = 0;
        while (scan.next()) {
            sum += scan.number(1);
            benchmark::DoNotOptimize(scan.text(0));
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadColumnsOnly)
    ->Apply([](auto* b) { kinds_and_sizes(b, 2); })
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(WARM_UP);

// The export to the file, and the peak memory it adds: the high-water mark
// is set back to what the process holds before each run (clear_refs 5), so
// that the growth is the export's own whatever ran before.
void BM_CsvExport(benchmark::State& state)
{
    auto& dir = register_of(state.range(0));
    const std::string path = dir.file(EXPORT_FILE_NAME);
    ExportProgress helpers;
    helpers.threads = static_cast<int>(state.range(1));
    state.SetLabel(helpers.threads > 1 ? "as the export command runs it" : "one thread");
    std::size_t n = 0;
    double growth_kb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::reset_peak();
        const double before = bench::status_kb("VmRSS");
        state.ResumeTiming();
        n = export_drafts_csv(DB_PATH, path, helpers);
        state.PauseTiming();
        growth_kb = std::max(growth_kb, bench::status_kb("VmHWM") - before);
        state.ResumeTiming();
    }
    state.counters["drafts"] = double(n);
    state.counters["peak_growth_MB"] = growth_kb / 1024;
}
BENCHMARK(BM_CsvExport)
    ->Apply([](auto* b) {
        for (int threads : {1, EXPORT_HELPERS}) {
            b->Args({100000, threads});
            if (const char* million = std::getenv("VELMORA_BENCH_MILLION"); million && *million && *million != '0')
                b->Args({1000000, threads});
        }
    })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace bank_draft

int main(int argc, char** argv)
{
    return bench::run_gui_benchmarks(argc, argv, [] { bench::filled_registers().clear(); });
}
