#pragma once

// The main of a benchmark that drives widgets: a headless QApplication
// (unless a platform is chosen), then Google Benchmark. `done` runs while the
// application still exists, for what holds windows.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>

namespace bench {

inline int run_gui_benchmarks(int argc, char** argv, const std::function<void()>& done = {})
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (done)
        done();
    return 0;
}

}  // namespace bench
