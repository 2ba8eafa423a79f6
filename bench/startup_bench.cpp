// Start-up as the user waits for it: from the start of a new process until
// its main window is exposed, and until the draft list shows its rows; and
// the process's peak memory after start and ten searches. The process is
// this program again, run with --child WHAT DIR FD: it makes its
// QApplication and runs the program's own start-up course on DIR, reports on
// the pipe FD and ends there.
#include "app_paths.h"
#include "records/widgets/draft_list.h"
#include "records/widgets/drafts_tab.h"
#include "settings.h"
#include "startup.h"
#include "store/schema.h"

#include "bench_sizes.h"
#include "register_fill.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>

#include "process_memory.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Writes `value` to `fd`, then ends the process at once: the time after is
// not the user's wait.
[[noreturn]] void report(int fd, double value)
{
    if (::write(fd, &value, sizeof value) != sizeof value)
        std::_Exit(2);
    std::_Exit(0);
}

// Kilobytes of the process's peak resident memory.
double peak_rss_kb() { return bench::status_kb("VmHWM"); }

// Reports when a window is first exposed ("exposed"), or once the draft
// list has painted its rows ("list"), or the peak memory once the list has
// its rows and ten searches have each filled it ("memory").
class StartWatch : public QObject {
public:
    StartWatch(std::string what, int fd) : what_(std::move(what)), fd_(fd) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (what_ == "exposed" && event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window && window->isExposed())
                report(fd_, 0);
        }
        if (what_ != "exposed" && event->type() == QEvent::Paint && !painted_) {
            auto* viewport = qobject_cast<QWidget*>(watched);
            auto* list = viewport ? qobject_cast<bank_draft::DraftList*>(viewport->parentWidget()) : nullptr;
            if (list && list->viewport() == viewport && list->row_count() > 0) {
                painted_ = true;
                // After this paint has been done.
                QTimer::singleShot(0, this, [this, list] { shown(list); });
            }
        }
        return false;
    }

private:
    void shown(bank_draft::DraftList* list)
    {
        if (what_ == "list")
            report(fd_, 0);
        QWidget* window = list->window();
        auto* search = window->findChild<QLineEdit*>(QStringLiteral("search"));
        auto* tab = window->findChild<bank_draft::DraftsTab*>(QStringLiteral("drafts_tab"));
        static const char* const searches[] = {"b", "bo", "bol", "bolt", "s", "so", "soc", "", "medina", "zz"};
        for (const char* text : searches) {
            search->setText(QString::fromLatin1(text));
            while (tab->loading())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            list->viewport()->repaint();
        }
        report(fd_, peak_rss_kb() / 1024.0);
    }

    std::string what_;
    int fd_;
    bool painted_ = false;
};

int run_child(int argc, char** argv, const std::string& what, const std::string& dir, int fd)
{
    QApplication app(argc, argv);
    StartWatch watch(what, fd);
    app.installEventFilter(&watch);
    return bank_draft::run_startup({}, {dir, std::nullopt, dir});
}

std::string self_path;
const std::string& register_dir(std::int64_t n) { return bench::filled_register(n).path(); }

// Runs the child on the register of `n` drafts; the value it reported, or
// none when it reported nothing.
std::optional<double> run_child_process(const char* what, std::int64_t n)
{
    const std::string dir = register_dir(n);
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    const std::string fd = std::to_string(fds[1]);
    char* args[] = {self_path.data(), const_cast<char*>("--child"), const_cast<char*>(what),
                    const_cast<char*>(dir.c_str()), const_cast<char*>(fd.c_str()), nullptr};
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, self_path.c_str(), nullptr, nullptr, args, environ) == 0;
    close(fds[1]);
    double value = 0;
    const bool told = started && ::read(fds[0], &value, sizeof value) == sizeof value;
    close(fds[0]);
    int status = 0;
    if (started)
        waitpid(pid, &status, 0);
    return told ? std::optional(value) : std::nullopt;
}

void BM_StartToExposedWindow(benchmark::State& state)
{
    register_dir(state.range(0));
    for (auto _ : state)
        if (!run_child_process("exposed", state.range(0))) {
            state.SkipWithError("the child showed no window");
            return;
        }
}
BENCHMARK(BM_StartToExposedWindow)->Apply([](auto* b) { bench::register_sizes(b, {10000, 100000}); })
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// Until the list has painted its first screen of rows: what the user waits
// for. Targets: 300 ms at 100,000 drafts, 800 ms at 1,000,000.
void BM_StartToListShown(benchmark::State& state)
{
    register_dir(state.range(0));
    for (auto _ : state)
        if (!run_child_process("list", state.range(0))) {
            state.SkipWithError("the child showed no list");
            return;
        }
}
BENCHMARK(BM_StartToListShown)->Apply([](auto* b) { bench::register_sizes(b, {10000, 100000}); })
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The peak resident memory of a process that started and ran ten searches,
// each to its last row. Targets: 60 MB at 100,000 drafts, 150 MB at 1,000,000.
void BM_PeakMemoryAfterStartAndTenSearches(benchmark::State& state)
{
    register_dir(state.range(0));
    double mb = 0;
    for (auto _ : state) {
        const std::optional<double> peak = run_child_process("memory", state.range(0));
        if (!peak) {
            state.SkipWithError("the child did not search");
            return;
        }
        mb = *peak;
    }
    state.counters["peak_rss_MB"] = mb;
}
BENCHMARK(BM_PeakMemoryAfterStartAndTenSearches)->Apply([](auto* b) { bench::register_sizes(b, {1000, 100000}); })
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) {
        int child_argc = 1;
        return run_child(child_argc, argv, argv[2], argv[3], std::atoi(argv[4]));
    }
    self_path = "/proc/self/exe";
    char buf[4096];
    const ssize_t len = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (len > 0)
        self_path.assign(buf, static_cast<std::size_t>(len));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::filled_registers().clear();
    return 0;
}
