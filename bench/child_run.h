// Runs a timed piece of work in a child process, so that its peak memory (the child's
// ru_maxrss) belongs to that run alone.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

namespace scribpak::bench {

struct ChildRun {
    double seconds = 0;
    double peak_mb = 0;
};

// work() returns the seconds it took; a failure inside it is printed under name and raised here.
template <class Work>
ChildRun run_in_child(const std::string& name, Work work) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        close(fds[0]);
        double seconds = -1;
        try {
            seconds = work();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
        }
        const bool sent = write(fds[1], &seconds, sizeof seconds) == sizeof seconds;
        _exit(sent && seconds >= 0 ? 0 : 1);
    }
    close(fds[1]);
    ChildRun run;
    const bool got = read(fds[0], &run.seconds, sizeof run.seconds) == sizeof run.seconds;
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(name + " failed in its child process");
    run.peak_mb = usage.ru_maxrss / 1024.0;
    return run;
}

}  // namespace scribpak::bench
