// Time of one draft-list reload (the list query plus the model fill) at
// 1,000 and 100,000 drafts, for an empty search and a one-letter search:
// every keystroke in the search field costs one such reload.
#include "app_paths.h"
#include "main_window/bank_draft_app.h"
#include "main_window/main_window.h"
#include "records/widgets/draft_list.h"
#include "store/database.h"
#include "store/schema.h"
#include "support/temp_app_dir.h"

#include "started_register.h"
#include "gui_bench_main.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalBlocker>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace bank_draft;

using bench::register_of;
using bench::Register;
using bench::registers;

// Peak resident memory of the process so far, in MB. It is a high-water mark that does not fall
// between benchmarks, so a later figure includes the peaks of those run before it. Gives 0 where
// the file or the entry is absent.
double peak_rss_mb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kb = 0;
            status >> kb;
            // The kernel reports the value in kB: 204800 becomes 200.
            return kb / 1024.0;
        }
        // Skips the rest of the line, at most 1024 characters, so that the next read starts at a
        // key.
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

void BM_LoadDrafts(benchmark::State& state, const char* search)
{
    Register& r = register_of(state.range(0));
    {
        QLineEdit* entry = r.window->findChild<QLineEdit*>(QStringLiteral("search"));
        // Keeps the text change from setting off a reload of its own; the inner scope turns the
        // signals back on before timing starts.
        QSignalBlocker quiet(entry);
        entry->setText(QString::fromLatin1(search));
    }
    for (auto _ : state)
        r.app->load_drafts();
    // Read after the loop, so that looking up the list and counting its rows is not timed.
    state.counters["rows"] = r.window->findChild<DraftList*>(QStringLiteral("drafts_table"))->row_count();
    state.counters["peak_rss_MB"] = peak_rss_mb();
}

// The same reload followed by the repaint the user sees.
void BM_LoadDraftsAndPaint(benchmark::State& state)
{
    Register& r = register_of(state.range(0));
    {
        QLineEdit* entry = r.window->findChild<QLineEdit*>(QStringLiteral("search"));
        QSignalBlocker quiet(entry);
        entry->setText(QStringLiteral("a"));
    }
    DraftList* list = r.window->findChild<DraftList*>(QStringLiteral("drafts_table"));
    for (auto _ : state) {
        r.app->load_drafts();
        // repaint() draws at once, inside the timed loop, whereas update() would only queue the
        // drawing for an event loop that does not run here.
        list->viewport()->repaint();
    }
    state.counters["rows"] = list->row_count();
}

// A reload while the user's sort is in use: the query, then the sort.
void BM_LoadDraftsSorted(benchmark::State& state, int column)
{
    Register& r = register_of(state.range(0));
    {
        QLineEdit* entry = r.window->findChild<QLineEdit*>(QStringLiteral("search"));
        QSignalBlocker quiet(entry);
        // Clears whatever search the window held, so that the sort works on the unfiltered list.
        entry->setText(QString());
    }
    DraftList* list = r.window->findChild<DraftList*>(QStringLiteral("drafts_table"));
    // The first sort is done before timing; the loop then measures reloads with the sort column
    // already set.
    list->sortByColumn(column, Qt::AscendingOrder);
    for (auto _ : state)
        r.app->load_drafts();
    // Column -1 takes the sort off again, so that it does not slow later benchmarks that use the
    // same window.
    list->sortByColumn(-1, Qt::AscendingOrder);
    state.counters["rows"] = list->row_count();
}

// The last captured argument is the column to sort by. Benchmarks run in the order registered, so
// these three come first and the peak memory reported further down includes theirs.
BENCHMARK_CAPTURE(BM_LoadDraftsSorted, by_payee, 4)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadDraftsSorted, by_due_date, 3)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadDraftsSorted, by_amount, 5)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadDrafts, empty_search, "")->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadDrafts, one_letter, "a")->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadDrafts, no_match, "zq")->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDraftsAndPaint)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The registers have static storage and would otherwise outlive the QApplication, which their
    // windows need while being destroyed.
    return bench::run_gui_benchmarks(argc, argv, [] { registers.clear(); });
}
