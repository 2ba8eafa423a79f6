// Reports at 100,000 drafts: totals query and fill, each chart's query and
// layout (it runs on every resize step), and the CSV export.
#include "app_paths.h"
#include "reports/charts.h"
#include "reports/csv_export.h"
#include "reports/totals.h"
#include "reports/widgets/chart_canvas.h"
#include "reports/widgets/totals_table.h"
#include "settings.h"
#include "store/database.h"
#include "store/row_scan.h"
#include "store/shared_reader.h"
#include "store/schema.h"
#include "support/temp_app_dir.h"
#include "gui_bench_main.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <random>

namespace bank_draft {
namespace {

constexpr int DRAFTS = 100000;
// A few runs before timing: the first loads of a session also pay for the
// memory the process takes from the system, which a report then reuses.
constexpr double WARM_UP = 0.3;

// One database shared by every benchmark, filled once.
testing::TempAppDir& app_dir()
{
    static auto* dir = [] {
        auto* d = new testing::TempAppDir;
        init_db(DB_PATH);
        apply_language("en");
        Connection conn(DB_PATH);
        Transaction tx(conn);
        for (int i = 1; i <= 300; ++i)
            conn.execute("INSERT INTO payees (payee_name, address) VALUES (?, 'Tunis')",
                         {std::string("Payee ") + std::to_string(i)});
        for (int i = 1; i <= 20; ++i)
            conn.execute(
                "INSERT INTO drawers (drawer_name, account_number, currency) VALUES (?, '12345678901234567890', 'TND')",
                {std::string("Drawer ") + std::to_string(i)});
        const char* statuses[] = {"Active", "Cancelled", "Paid", "Expired", "En cours", "Annulée", "Payée", "Expirée"};
        std::mt19937 rng(7);
        const char* insert =
            "INSERT INTO drafts (serial, date, payee_id, drawer_id, amount, due_date, invoice_date, invoice_number, "
            "purpose, observation, status, created_at, updated_at) VALUES (?, '01/01/2024', ?, ?, ?, ?, '01/01/2024', "
            "'F-1', 'Goods, services', 'none', ?, '01/01/2024 10:00:00', '01/01/2024 10:00:00')";
        for (int i = 0; i < DRAFTS; ++i) {
            char due[16];
            std::snprintf(due, sizeof due, "%02d/%02d/%04d", 1 + int(rng() % 28), 1 + int(rng() % 12),
                          2019 + int(rng() % 7));
            conn.execute(insert, {std::string("BD-") + std::to_string(i), std::int64_t(1 + rng() % 300),
                                  std::int64_t(1 + rng() % 20), double(rng() % 10000000) / 1000.0, std::string(due),
                                  std::string(statuses[rng() % 8])});
        }
        tx.commit();
        return d;
    }();
    return *dir;
}

// The core's query from a fresh connection, which reads every page.
void BM_TotalsQuery(benchmark::State& state)
{
    app_dir();
    const auto kind = static_cast<TotalsKind>(state.range(0));
    for (auto _ : state) {
        Connection conn(DB_PATH);
        benchmark::DoNotOptimize(query_totals(conn, kind));
    }
}
BENCHMARK(BM_TotalsQuery)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinWarmUpTime(WARM_UP);

// The table's load: the query and the model's refill.
void BM_TotalsQueryAndFill(benchmark::State& state)
{
    app_dir();
    const auto kind = static_cast<TotalsKind>(state.range(0));
    TotalsTable table(kind);
    for (auto _ : state)
        table.load();
    state.counters["rows"] = double(table.model()->rowCount());
}
BENCHMARK(BM_TotalsQueryAndFill)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinWarmUpTime(WARM_UP);

// The load after another connection changed the register, as after a save:
// the shared reader's cache is emptied and every page is read again.
void BM_TotalsLoadAfterAWrite(benchmark::State& state)
{
    app_dir();
    const auto kind = static_cast<TotalsKind>(state.range(0));
    TotalsTable table(kind);
    for (auto _ : state) {
        state.PauseTiming();
        Connection(DB_PATH).execute("UPDATE drafts SET updated_at = updated_at WHERE id = 1");
        state.ResumeTiming();
        table.load();
    }
}
BENCHMARK(BM_TotalsLoadAfterAWrite)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinWarmUpTime(WARM_UP);

// The load and the painting of the first screen, as the user sees it.
void BM_TotalsLoadAndPaint(benchmark::State& state)
{
    app_dir();
    const auto kind = static_cast<TotalsKind>(state.range(0));
    TotalsTable table(kind);
    table.resize(1190, 560);
    QImage image(table.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        table.load();
        table.render(&image);
    }
}
BENCHMARK(BM_TotalsLoadAndPaint)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinWarmUpTime(WARM_UP);

void BM_ChartQueryAndLayout(benchmark::State& state)
{
    app_dir();
    const auto view = CHART_CHOICES[static_cast<std::size_t>(state.range(0))].value;
    state.SetLabel(std::string(view));
    std::size_t items = 0;
    // The chart tab reads through the shared reader on every resize step.
    for (auto _ : state)
        items = draw_chart(shared_reader(DB_PATH), view, 1190, 560).items.size();
    state.counters["items"] = double(items);
}
BENCHMARK(BM_ChartQueryAndLayout)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->MinWarmUpTime(WARM_UP);

// The whole redraw of one resize step: query, layout and painting.
void BM_ChartRedrawAndPaint(benchmark::State& state)
{
    app_dir();
    const auto view = CHART_CHOICES[static_cast<std::size_t>(state.range(0))].value;
    state.SetLabel(std::string(view));
    ChartCanvas canvas;
    canvas.resize(1190, 560);
    QImage image(canvas.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        canvas.set_drawing(draw_chart(shared_reader(DB_PATH), view, canvas.width(), canvas.height()));
        canvas.render(&image);
    }
}
BENCHMARK(BM_ChartRedrawAndPaint)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->MinWarmUpTime(WARM_UP);

// The floor under every report: SQLite handing over the columns a report
// reads, with nothing done with them, from a fresh connection and through
// the shared reader that the reports use.
void BM_ReadColumnsOnly(benchmark::State& state)
{
    app_dir();
    const char* sql[] = {"SELECT due_date, amount FROM drafts", "SELECT due_date, payee_id, status, amount FROM drafts"};
    const auto which = state.range(0);
    const bool shared = state.range(1) != 0;
    state.SetLabel(std::string(which ? "totals' columns" : "a chart's columns") +
                   (shared ? ", shared reader" : ", fresh connection"));
    for (auto _ : state) {
        std::optional<Connection> fresh;
        if (!shared)
            fresh.emplace(DB_PATH);
        RowScan scan(shared ? shared_reader(DB_PATH) : *fresh, sql[which]);
        double sum = 0;
        while (scan.next()) {
            sum += scan.number(static_cast<int>(which) * 2 + 1);
            benchmark::DoNotOptimize(scan.text(0));
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadColumnsOnly)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(WARM_UP);

void BM_CsvExport(benchmark::State& state)
{
    auto& dir = app_dir();
    const std::string path = dir.file(EXPORT_FILE_NAME);
    std::size_t n = 0;
    for (auto _ : state)
        n = export_drafts_csv(DB_PATH, path);
    state.counters["drafts"] = double(n);
}
BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bank_draft

int main(int argc, char** argv) { return bench::run_gui_benchmarks(argc, argv); }
