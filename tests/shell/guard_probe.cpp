// A second process for the single-instance tests: takes the guard under the
// name it is given, prints its state on one line, and with "hold" keeps it
// until the process is killed.
#include "single_instance.h"

#include <cstdio>
#include <cstring>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "hold") != 0 && std::strcmp(argv[1], "check") != 0)) {
        std::fprintf(stderr, "usage: guard_probe hold|check NAME\n");
        return 2;
    }
    auto guard = bank_draft::acquire_instance_guard(argv[2]);
    using State = bank_draft::InstanceGuard::State;
    const char* text = guard->state() == State::acquired          ? "acquired"
                       : guard->state() == State::already_running ? "already_running"
                                                                  : "unavailable";
    std::printf("%s\n", text);
    std::fflush(stdout);
    if (std::strcmp(argv[1], "hold") == 0)
        for (;;)
            pause();
    return 0;
}
