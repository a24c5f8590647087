// The `scribix` command run by a bench as a process of its own, and what it used.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace scribpak::bench {

// Starts SCRIBIX_PATH with args after its name, its standard output sent to /dev/null (and its
// standard error too when quiet_errors); throws when it cannot start.
inline pid_t start_scribix(std::vector<std::string> args, bool quiet_errors) {
    args.insert(args.begin(), SCRIBIX_PATH);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (quiet_errors) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, SCRIBIX_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " SCRIBIX_PATH);
    return pid;
}

struct ProcessUsage {
    bool succeeded = false;  // it exited with status 0
    double cpu = 0;          // user + system seconds
    double peak_mb = 0;
};

// Waits for the process pid to end.
inline ProcessUsage wait_for_process(pid_t pid) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    ProcessUsage used;
    used.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    used.cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
               usage.ru_stime.tv_usec / 1e6;
    used.peak_mb = usage.ru_maxrss / 1024.0;
    return used;
}

}  // namespace scribpak::bench
