// A register file moved onto a PostgreSQL server: every row copied, the
// copy checked against the file, committed. Needs a running lab:
//   bash tests/support/pg_lab.sh start /tmp/pg-lab
//   VELMORA_PG_LAB_DIR=/tmp/pg-lab build/bin/pg_register_move_bench
#include "app_paths.h"
#include "settings.h"
#include "store/pg_connection.h"
#include "store/pg_register_move.h"
#include "store/schema.h"
#include "support/pg_lab.h"

#include "register_fill.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace bank_draft;

std::string move_register_path(std::int64_t n) { return bench::filled_register(n).file("bank_drafts.db"); }

void BM_MoveRegisterToServer(benchmark::State& state)
{
    const char* lab = std::getenv("VELMORA_PG_LAB_DIR");
    if (!lab || !*lab) {
        state.SkipWithError("VELMORA_PG_LAB_DIR is not set: start tests/support/pg_lab.sh first");
        return;
    }
    bank_draft::testing::CleanPgEnvironment env;
    const std::string path = move_register_path(state.range(0));
    std::int64_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            // A new empty database each time: a move takes only an empty one.
            bank_draft::testing::PgScratchDatabase db;
            PgConnection server(db.conninfo());
            state.ResumeTiming();
            rows = 0;
            for (const auto& [table, n] : move_register_to_server(path, server).rows)
                rows += n;
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["rows_per_s"] = benchmark::Counter(
        static_cast<double>(rows) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MoveRegisterToServer)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
