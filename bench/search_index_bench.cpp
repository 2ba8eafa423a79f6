// The search index as a keystroke meets it: the first screen (200 ids, newest
// first) of texts the index serves (three characters or more) and of one
// letter, which is read down the drafts until the screen is full; the whole
// match of a text; the catch-up run before every search with nothing to
// catch up; and the start's look at a current register (init_db).
#include "app_paths.h"
#include "settings.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/search_index.h"

#include "bench_sizes.h"
#include "register_fill.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace bank_draft;

// The path of a filled, indexed register of `n` drafts, made once.
std::string register_path(std::int64_t n) { return bench::filled_register(n).file("bank_drafts.db"); }

std::size_t first_screen(Connection& conn, const SearchQuery& q, std::size_t screen)
{
    Statement st = conn.prepare(q.sql);
    st.bind_all(q.params);
    std::size_t rows = 0;
    while (rows < screen && st.step())
        ++rows;
    return rows;
}

void BM_SearchFirstScreen(benchmark::State& state, const char* search)
{
    Connection conn(register_path(state.range(0)));
    std::size_t rows = 0;
    for (auto _ : state) {
        refresh_search_index(conn);
        rows = first_screen(conn, draft_search_newest_first(search), 200);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
// Every payee of a fifth of the drafts; every serial; a sixth of the due
// dates; a few invoice numbers; one whole serial; nothing at all; one letter
// in most drafts; one letter in a quarter (a bank); one letter and two in
// none, which read every draft before the screen is known to be empty.
BENCHMARK_CAPTURE(BM_SearchFirstScreen, societe, "societe")
    ->Apply([](auto* b) { bench::register_sizes(b, {100000}); }) -> Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFirstScreen, bd_2020, "BD-2020")
    ->Apply([](auto* b) { bench::register_sizes(b, {100000}); }) -> Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFirstScreen, slash_2024, "/2024")
    ->Apply([](auto* b) { bench::register_sizes(b, {100000}); }) -> Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFirstScreen, f_4242, "F-4242")
    ->Apply([](auto* b) { bench::register_sizes(b, {100000}); }) -> Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFirstScreen, one_serial, "BD-20200101000370")
    ->Apply([](auto* b) { bench::register_sizes(b, {100000}); }) -> Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFirstScreen, qqq, "qqq")
    ->Apply([](auto* b) { bench::register_sizes(b, {100000}); }) -> Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFirstScreen, e, "e")
    ->Apply([](auto* b) { bench::register_sizes(b, {100000}); }) -> Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFirstScreen, q, "q")
    ->Apply([](auto* b) { bench::register_sizes(b, {100000}); }) -> Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFirstScreen, w, "w")
    ->Apply([](auto* b) { bench::register_sizes(b, {100000}); }) -> Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFirstScreen, zw, "zw")
    ->Apply([](auto* b) { bench::register_sizes(b, {100000}); }) -> Unit(benchmark::kMillisecond);

// The whole match, any order, as a sorted list asks for it.
void BM_SearchWholeMatch(benchmark::State& state, const char* search)
{
    Connection conn(register_path(state.range(0)));
    std::size_t rows = 0;
    for (auto _ : state)
        rows = first_screen(conn, draft_search_query(search), std::size_t(-1));
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK_CAPTURE(BM_SearchWholeMatch, f_4242, "F-4242")
    ->Apply([](auto* b) { bench::register_sizes(b, {100000}); }) -> Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchWholeMatch, slash_2024, "/2024")
    ->Apply([](auto* b) { bench::register_sizes(b, {100000}); }) -> Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchWholeMatch, e, "e")
    ->Apply([](auto* b) { bench::register_sizes(b, {100000}); }) -> Unit(benchmark::kMillisecond);

void BM_RefreshNothingPending(benchmark::State& state)
{
    Connection conn(register_path(state.range(0)));
    refresh_search_index(conn);
    for (auto _ : state)
        refresh_search_index(conn);
}
BENCHMARK(BM_RefreshNothingPending)
    ->Apply([](auto* b) { bench::register_sizes(b, {100000}); }) -> Unit(benchmark::kMicrosecond);

// One draft saved, then the catch-up the next search runs.
void BM_RefreshOneDraft(benchmark::State& state)
{
    Connection conn(register_path(state.range(0)));
    std::int64_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        conn.execute("UPDATE drafts SET invoice_number = ?1 WHERE id = 1", {"Facture " + std::to_string(++i)});
        state.ResumeTiming();
        refresh_search_index(conn);
    }
}
BENCHMARK(BM_RefreshOneDraft)
    ->Apply([](auto* b) { bench::register_sizes(b, {100000}); }) -> Unit(benchmark::kMillisecond);

// The start's part on a current register: the checks, then nothing to do.
// As the program left it, the usual start; and written by another program
// since, when every page is read for damage first.
void BM_InitDbCurrent(benchmark::State& state, bool as_left)
{
    const std::string path = register_path(state.range(0));
    std::error_code ec;
    std::filesystem::remove(path + ".checked", ec);
    if (as_left)
        note_register_as_left(path);
    for (auto _ : state)
        init_db(path);
    state.counters["file_mb"] = static_cast<double>(std::filesystem::file_size(path, ec)) / 1e6;
}
BENCHMARK_CAPTURE(BM_InitDbCurrent, as_left, true)
    ->Apply([](auto* b) { bench::register_sizes(b, {100000}); }) -> Unit(benchmark::kMillisecond) -> UseRealTime();
BENCHMARK_CAPTURE(BM_InitDbCurrent, written_since, false)
    ->Apply([](auto* b) { bench::register_sizes(b, {100000}); }) -> Unit(benchmark::kMillisecond) -> UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::filled_registers().clear();
    return 0;
}
