// One register of 100,000 drafts read from its file and from a PostgreSQL
// server it was moved onto: the list's search, the three totals, the due
// dates and the CSV export, each on both, so that the server's figures can be set beside
// the file's. Needs a running lab (scripts/bench-server.sh starts one):
//   bash tests/support/pg_lab.sh start /tmp/pg-lab
//   VELMORA_PG_LAB_DIR=/tmp/pg-lab build/bin/pg_register_reads_bench
#include "app_paths.h"
#include "query_cancel.h"
#include "records/draft_list_query.h"
#include "records/due_dates.h"
#include "reports/csv_export.h"
#include "reports/report_parts.h"
#include "reports/totals.h"
#include "settings.h"
#include "store/database.h"
#include "store/pg_connection.h"
#include "store/pg_pool.h"
#include "store/pg_register_move.h"
#include "store/schema.h"
#include "support/pg_lab.h"

#include "register_fill.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

namespace {

using namespace bank_draft;

constexpr std::int64_t DRAFTS = 100000;

// The register's two locations, made once for the whole run.
struct Registers {
    std::string file;
    std::string server;
    std::unique_ptr<bank_draft::testing::CleanPgEnvironment> env;
    std::unique_ptr<bank_draft::testing::PgScratchDatabase> db;
};

Registers& registers()
{
    static Registers r;
    return r;
}

// The location of store `kind` (0: the file, 1: the server), or none when
// the lab is not running.
const std::string* location(benchmark::State& state, std::int64_t kind)
{
    Registers& r = registers();
    if (r.file.empty()) {
        r.file = bench::filled_register(DRAFTS).file("bank_drafts.db");
        apply_language("en");
    }
    if (kind == 0)
        return &r.file;
    if (r.server.empty()) {
        const char* lab = std::getenv("VELMORA_PG_LAB_DIR");
        if (!lab || !*lab) {
            state.SkipWithError("VELMORA_PG_LAB_DIR is not set: start tests/support/pg_lab.sh first");
            return nullptr;
        }
        r.env = std::make_unique<bank_draft::testing::CleanPgEnvironment>();
        r.db = std::make_unique<bank_draft::testing::PgScratchDatabase>();
        {
            PgConnection server(r.db->conninfo());
            move_register_to_server(r.file, server);
            // The planner's figures, as autovacuum would gather them soon after.
            server.execute("ANALYZE");
        }
        r.server = r.db->register_url();
        init_db(r.server);
    }
    return &r.server;
}

const char* store_label(std::int64_t kind) { return kind == 0 ? "file" : "server"; }

// What the list asks for a search typed into it, with the ids it gives.
void BM_Search(benchmark::State& state, const char* text)
{
    const std::string* where = location(state, state.range(0));
    if (!where)
        return;
    state.SetLabel(store_label(state.range(0)));
    const DraftListRequest request{text, std::nullopt, false, "fr"};
    std::size_t n = 0;
    try {
        for (auto _ : state) {
            Connection conn(*where);
            QueryCancel cancel;
            n = draft_list_ids(conn, request, cancel).size();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.counters["ids"] = static_cast<double>(n);
}
BENCHMARK_CAPTURE(BM_Search, three_letters, "Bol")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, one_letter, "7")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A totals table as its tab reads it: args store, table, threads.
void BM_Totals(benchmark::State& state)
{
    const std::string* where = location(state, state.range(0));
    if (!where)
        return;
    const auto kind = static_cast<TotalsKind>(state.range(1));
    static const char* const names[] = {"by month", "by payee", "by status"};
    state.SetLabel(std::string(store_label(state.range(0))) + ", " + names[state.range(1)] + ", " +
                   std::to_string(state.range(2)) + " threads");
    std::size_t rows = 0;
    try {
        for (auto _ : state) {
            QueryCancel cancel;
            rows = query_totals(ReportSource{*where, static_cast<int>(state.range(2)), &cancel}, kind).size();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_Totals)
    ->ArgsProduct({{0, 1}, {0, 1, 2}, {1, 2, 4}})
    ->Unit(benchmark::kMillisecond);

// The due dates as their tab reads them: args store, threads.
void BM_DueDates(benchmark::State& state)
{
    const std::string* where = location(state, state.range(0));
    if (!where)
        return;
    state.SetLabel(std::string(store_label(state.range(0))) + ", " + std::to_string(state.range(1)) + " threads");
    const auto today = due_dates_today();
    try {
        for (auto _ : state) {
            QueryCancel cancel;
            DueDates groups = query_due_dates(*where, today, cancel, static_cast<int>(state.range(1)));
            benchmark::DoNotOptimize(groups);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_DueDates)->ArgsProduct({{0, 1}, {1, 4}})->Unit(benchmark::kMillisecond);

// The CSV export as File > Export runs it: args store, threads (a server's
// export reads on one connection, in pages of ids, whatever is asked).
void BM_CsvExport(benchmark::State& state)
{
    const std::string* where = location(state, state.range(0));
    if (!where)
        return;
    state.SetLabel(std::string(store_label(state.range(0))) + ", " + std::to_string(state.range(1)) + " threads");
    const std::string path = registers().file + ".export.csv";
    std::size_t n = 0;
    try {
        for (auto _ : state) {
            ExportProgress progress;
            progress.threads = static_cast<int>(state.range(1));
            n = export_drafts_csv(*where, path, progress);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    std::remove(path.c_str());
    state.counters["drafts"] = static_cast<double>(n);
}
BENCHMARK(BM_CsvExport)->ArgsProduct({{0, 1}, {1, 4}})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The pool's connections first: a database is dropped only once nobody is on it.
    close_idle_pg_connections();
    registers().db.reset();
    registers().env.reset();
    bench::filled_registers().clear();
    return 0;
}
