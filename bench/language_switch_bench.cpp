// A language switch at 100,000 drafts: the menus and labels rebuilt, the
// draft list and the shown tab reloaded, until the list has its rows again
// (its query runs on a worker).
#include "records/widgets/drafts_tab.h"

#include "started_register.h"
#include "gui_bench_main.h"

#include <QApplication>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_LanguageSwitch(benchmark::State& state)
{
    bench::Register& r = bench::register_of(state.range(0));
    r.window->findChild<QTabWidget*>()->setCurrentIndex(static_cast<int>(state.range(1)));
    auto* list = r.window->findChild<bank_draft::DraftsTab*>(QStringLiteral("drafts_tab"));
    bool fr = false;
    for (auto _ : state) {
        fr = !fr;
        r.app->change_language(fr ? QStringLiteral("fr") : QStringLiteral("en"));
        while (list->loading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
// With the draft list shown, then with the totals by payee and status.
BENCHMARK(BM_LanguageSwitch)->Args({100000, 0})->Args({100000, 3})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return bench::run_gui_benchmarks(argc, argv, [] { bench::registers.clear(); });
}
