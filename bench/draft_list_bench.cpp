// The draft list as the user meets it, over registers of 1,000 and 100,000
// drafts (and 1,000,000 on request, see bench_sizes.h): a search keystroke
// until its first screen is painted, the same until every row is counted,
// a heading sort, and a jump to the middle of the list (the window read and
// painted). The list's query runs on a worker; each figure is the wall time
// the window takes to show the result.
#include "main_window/bank_draft_app.h"
#include "main_window/main_window.h"
#include "records/widgets/draft_list.h"
#include "records/widgets/draft_list_model.h"
#include "records/widgets/drafts_tab.h"

#include "bench_sizes.h"
#include "gui_bench_main.h"
#include "started_register.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalBlocker>

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace bank_draft;

using bench::register_of;
using bench::Register;
using bench::registers;

DraftList* list_of(Register& r) { return r.window->findChild<DraftList*>(QStringLiteral("drafts_table")); }
DraftsTab* tab_of(Register& r) { return r.window->findChild<DraftsTab*>(QStringLiteral("drafts_tab")); }
QLineEdit* search_of(Register& r) { return r.window->findChild<QLineEdit*>(QStringLiteral("search")); }

void wait_until_filled(DraftsTab* tab)
{
    while (tab->loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The list settled on `text` without timing it, so that every keystroke
// timed starts from the same state.
void settle(Register& r, const QString& text)
{
    {
        QSignalBlocker quiet(search_of(r));
        search_of(r)->setText(text);
    }
    r.app->load_drafts();
    wait_until_filled(tab_of(r));
    r.window->resize(1200, 800);
    r.window->show();
    list_of(r)->viewport()->repaint();
}

// A keystroke that turns `before` into `typed`, until the list has painted
// its first screen for it (or has found it empty). Targets at 100,000 and
// 1,000,000 drafts: three letters or more 15 / 40 ms, one letter 20 / 60 ms.
void BM_SearchKeystrokeToFirstScreen(benchmark::State& state, const char* before, const char* typed)
{
    Register& r = register_of(state.range(0));
    DraftList* list = list_of(r);
    DraftsTab* tab = tab_of(r);
    for (auto _ : state) {
        state.PauseTiming();
        settle(r, QString::fromLatin1(before));
        state.ResumeTiming();
        search_of(r)->setText(QString::fromLatin1(typed));
        // The first screen has come when the model was reset for this search
        // and holds rows, or when the search is done.
        const auto first_shown = [&] { return !tab->loading() || list->row_count() > 0; };
        list->list_model()->set_ids({});
        while (!first_shown())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        list->viewport()->repaint();
        state.PauseTiming();
        wait_until_filled(tab);
        state.ResumeTiming();
    }
    state.counters["rows"] = list->row_count();
}

// The same keystroke until every row is known and the status bar counts them.
void BM_SearchKeystrokeToCount(benchmark::State& state, const char* before, const char* typed)
{
    Register& r = register_of(state.range(0));
    DraftList* list = list_of(r);
    for (auto _ : state) {
        state.PauseTiming();
        settle(r, QString::fromLatin1(before));
        state.ResumeTiming();
        search_of(r)->setText(QString::fromLatin1(typed));
        wait_until_filled(tab_of(r));
        list->viewport()->repaint();
    }
    state.counters["rows"] = list->row_count();
}

// A heading click: the database orders the register, the list repaints.
void BM_HeadingSort(benchmark::State& state, int column)
{
    Register& r = register_of(state.range(0));
    DraftList* list = list_of(r);
    settle(r, QString());
    for (auto _ : state) {
        list->sortByColumn(column, Qt::AscendingOrder);
        wait_until_filled(tab_of(r));
        list->viewport()->repaint();
        state.PauseTiming();
        list->sortByColumn(-1, Qt::AscendingOrder);
        wait_until_filled(tab_of(r));
        state.ResumeTiming();
    }
    state.counters["rows"] = list->row_count();
}

// A jump to the middle of the whole list: the window there read and
// painted. Each jump lands on a window not kept, as a first visit does.
// Targets: 10 ms at 100,000 drafts, 20 ms at 1,000,000.
void BM_ScrollToTheMiddle(benchmark::State& state)
{
    Register& r = register_of(state.range(0));
    DraftList* list = list_of(r);
    settle(r, QString());
    const int middle = list->row_count() / 2;
    int jump = 0;
    for (auto _ : state) {
        // Far enough apart that no two land in one window or its margin.
        const int row = middle + (jump++ % 16 - 8) * 2 * DraftListModel::kWindowRows;
        list->scrollTo(list->model()->index(std::max(0, row), 0), QAbstractItemView::PositionAtCenter);
        list->viewport()->repaint();
    }
    state.counters["windows_read"] = static_cast<double>(list->list_model()->windows_fetched());
}

void sizes(benchmark::internal::Benchmark* b) { bench::register_sizes(b, {1000, 100000}); }

BENCHMARK_CAPTURE(BM_SearchKeystrokeToFirstScreen, three_letters, "bo", "bol")
    ->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SearchKeystrokeToFirstScreen, one_letter, "", "a")
    ->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SearchKeystrokeToCount, three_letters, "bo", "bol")
    ->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SearchKeystrokeToCount, one_letter, "", "a")
    ->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SearchKeystrokeToCount, no_match, "z", "zq")
    ->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_HeadingSort, by_payee, 4)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_HeadingSort, by_due_date, 3)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_HeadingSort, by_amount, 5)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScrollToTheMiddle)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // The registers have static storage and would otherwise outlive the QApplication, which their
    // windows need while being destroyed.
    return bench::run_gui_benchmarks(argc, argv, [] { registers.clear(); });
}
