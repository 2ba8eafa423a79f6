/*
 * Checks that an instance guard shuts out other processes as well as other holders in the same
 * process. With _WIN32 defined the code compiles to nothing but its includes. run_probe starts a
 * guard_probe child on a given name and hands back its pid with the first line it prints, which
 * the tests compare with the state acquire_instance_guard reports here. Whoever starts a probe
 * reaps it with wait_for, and a "hold" probe has to be killed first.
 */
#include "single_instance.h"

#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <csignal>
#include <random>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace bank_draft {
namespace {

using State = InstanceGuard::State;

// A guard_probe child process and the first line it printed.
struct Probe {
    pid_t pid = -1;
    std::string state;
};

Probe run_probe(const char* mode, const std::string& name)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    Probe p;
    p.pid = fork();
    if (p.pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execl(VELMORA_BIN_DIR "/guard_probe", "guard_probe", mode, name.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent must drop its own write end, or read would never see end of file when the child
    // dies without printing a newline.
    close(fds[1]);
    char c;
    // Stopping at the newline lets this return while a "hold" child is still alive; reading to end
    // of file would wait for its exit.
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        p.state += c;
    close(fds[0]);
    return p;
}

int wait_for(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

std::string unique_name()
{
    std::random_device rd;
    return "Velmora_test_" + std::to_string(getpid()) + "_" + std::to_string(rd());
}

TEST(SingleInstance, ASecondProcessIsRefusedUntilTheFirstDies)
{
    const std::string name = unique_name();
    Probe first = run_probe("hold", name);
    ASSERT_EQ(first.state, "acquired");

    Probe second = run_probe("check", name);
    EXPECT_EQ(second.state, "already_running");
    wait_for(second.pid);
    // This process sees the same name as taken.
    EXPECT_EQ(acquire_instance_guard(name)->state(), State::already_running);

    // A crash leaves nothing behind: the kernel frees the name.
    kill(first.pid, SIGKILL);
    // kill only sends the signal. Reaping the child makes sure it is dead before the third probe
    // asks for the name.
    int status = wait_for(first.pid);
    EXPECT_TRUE(WIFSIGNALED(status));
    Probe third = run_probe("check", name);
    EXPECT_EQ(third.state, "acquired");
    wait_for(third.pid);
}

// One copy per application directory, however the directory is written.
TEST(SingleInstance, TheNameFollowsTheApplicationDirectory)
{
    testing::TempAppDir a;
    testing::TempAppDir b;
    namespace fs = std::filesystem;
    fs::create_directory_symlink(a.path(), b.file("link_to_a"));
    const std::string name = instance_guard_name(a.path());
    for (const std::string& same : {a.path() + "/", a.path() + "/.", b.path() + "/../" +
                                        fs::path(a.path()).filename().string(), b.file("link_to_a")})
        EXPECT_EQ(instance_guard_name(same), name) << same;
    EXPECT_NE(instance_guard_name(b.path()), name);
    // A path that merely begins with the first directory's path must not share its name.
    EXPECT_NE(instance_guard_name(a.path() + "x"), name);

    auto held = acquire_instance_guard(name);
    ASSERT_EQ(held->state(), State::acquired);
    Probe same_dir = run_probe("check", instance_guard_name(b.file("link_to_a")));
    EXPECT_EQ(same_dir.state, "already_running");
    wait_for(same_dir.pid);
    Probe other_dir = run_probe("check", instance_guard_name(b.path()));
    EXPECT_EQ(other_dir.state, "acquired");
    wait_for(other_dir.pid);
}

TEST(SingleInstance, TheGuardHoldsForItsLifetimeOnly)
{
    const std::string name = unique_name();
    {
        auto held = acquire_instance_guard(name);
        ASSERT_EQ(held->state(), State::acquired);
        EXPECT_EQ(acquire_instance_guard(name)->state(), State::already_running);
        EXPECT_EQ(acquire_instance_guard(name + "_other")->state(), State::acquired);
    }
    // The inner block has destroyed held, so the same process can take the name again.
    EXPECT_EQ(acquire_instance_guard(name)->state(), State::acquired);
}

}  // namespace
}  // namespace bank_draft
#endif
