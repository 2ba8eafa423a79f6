// Start-up as the user waits for it: from the start of a new process until
// its main window is exposed, over registers of 10,000 and 100,000 drafts.
// The process is this program again, run with --child DIR: it makes its
// QApplication and runs the program's own start-up course on DIR, reports
// the first exposure of a window on a pipe and ends there.
#include "app_paths.h"
#include "settings.h"
#include "startup.h"
#include "store/schema.h"
#include "support/temp_app_dir.h"

#include "register_fill.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Writes one byte to `fd` when a window is first exposed, then ends the
// process at once: the time after is not the user's wait.
class ExposeWatch : public QObject {
public:
    explicit ExposeWatch(int fd) : fd_(fd) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window && window->isExposed()) {
                const char done = 1;
                if (::write(fd_, &done, 1) != 1)
                    std::_Exit(2);
                std::_Exit(0);
            }
        }
        return false;
    }

private:
    int fd_;
};

int run_child(int argc, char** argv, const std::string& dir, int fd)
{
    QApplication app(argc, argv);
    ExposeWatch watch(fd);
    app.installEventFilter(&watch);
    return bank_draft::run_startup({}, {dir, std::nullopt, dir});
}

std::string self_path;
std::map<std::int64_t, std::unique_ptr<bank_draft::testing::TempAppDir>> registers;

const std::string& register_dir(std::int64_t n)
{
    auto& dir = registers[n];
    if (!dir) {
        dir = std::make_unique<bank_draft::testing::TempAppDir>();
        bank_draft::init_paths(dir->path());
        bank_draft::reset_settings();
        bank_draft::init_db(bank_draft::DB_PATH);
        bench::fill(n);
    }
    return dir->path();
}

void BM_StartToExposedWindow(benchmark::State& state)
{
    const std::string dir = register_dir(state.range(0));
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const std::string fd = std::to_string(fds[1]);
        char* args[] = {self_path.data(), const_cast<char*>("--child"), const_cast<char*>(dir.c_str()),
                        const_cast<char*>(fd.c_str()), nullptr};
        pid_t pid = 0;
        const bool started = posix_spawn(&pid, self_path.c_str(), nullptr, nullptr, args, environ) == 0;
        close(fds[1]);
        char done = 0;
        const bool shown = started && ::read(fds[0], &done, 1) == 1;
        close(fds[0]);
        int status = 0;
        if (started)
            waitpid(pid, &status, 0);
        if (!shown) {
            state.SkipWithError("the child showed no window");
            return;
        }
    }
}
BENCHMARK(BM_StartToExposedWindow)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
        int child_argc = 1;
        return run_child(child_argc, argv, argv[2], std::atoi(argv[3]));
    }
    self_path = "/proc/self/exe";
    char buf[4096];
    const ssize_t len = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (len > 0)
        self_path.assign(buf, static_cast<std::size_t>(len));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    registers.clear();
    return 0;
}
