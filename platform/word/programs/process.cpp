#include "platform/word/programs/detail/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/handles.h"
#include "platform/rtl/stop_signals.h"

extern char** environ;

namespace scribpak::word {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void start_failed(const std::string& program, int err) {
    throw EInOutError::Utf8("cannot start " + program + ": " + std::generic_category().message(err));
}

// A pipe whose ends are closed when they go out of scope.
struct Pipe {
    FileDescriptor read;
    FileDescriptor write;
};

void open_pipe(const std::string& program, Pipe& pipe) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) start_failed(program, errno);
    pipe.read = FileDescriptor(fds[0]);
    pipe.write = FileDescriptor(fds[1]);
}

// Reads what is there; returns false at end of file.
bool drain(int fd, std::string& into, std::size_t limit) {
    char chunk[1 << 14];
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    if (n == 0) return false;
    std::size_t keep = into.size() < limit ? std::min(limit - into.size(), std::size_t(n)) : 0;
    into.append(chunk, keep);
    return true;
}

void record_status(ProcessResult& result, int status) {
    if (WIFEXITED(status)) {
        result.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.exit_code = -1;
        result.signal = WTERMSIG(status);
    }
}

// Kills the program and everything it started, and collects its status.
void stop_group(pid_t pid, ProcessResult& result) {
    ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    record_status(result, status);
}

// The process's environment with the entries of extra in place of those of the same names.
std::vector<char*> environment_with(const std::vector<std::string>& extra) {
    auto name_of = [](std::string_view entry) { return entry.substr(0, entry.find('=') + 1); };
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const auto& x : extra) replaced = replaced || name_of(*e) == name_of(x);
        if (!replaced) env.push_back(*e);
    }
    for (const auto& x : extra) env.push_back(const_cast<char*>(x.c_str()));
    env.push_back(nullptr);
    return env;
}

pid_t spawn(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& extra_env, Pipe& out, Pipe& err) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> env = environment_with(extra_env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write.Get(), 1);
    posix_spawn_file_actions_adddup2(&actions, err.write.Get(), 2);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGCHLD, SIGTTOU, SIGTTIN})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                        POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    int rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) start_failed(program, rc);
    return pid;
}

}  // namespace

ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const ProcessOptions& options) {
    if (program.empty()) start_failed("\"\"", ENOENT);
    Pipe out, err;
    open_pipe(program, out);
    open_pipe(program, err);

    pid_t pid = spawn(program, args, options.environment, out, err);
    out.write.Close();
    err.write.Close();

    ProcessResult result;
    const TSignalWait wait;
    const auto deadline = Clock::now() + options.timeout;
    bool exited = false;
    pollfd polls[2] = {{out.read.Get(), POLLIN, 0}, {err.read.Get(), POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    for (;;) {
        int status = 0;
        if (!exited && ::waitpid(pid, &status, WNOHANG) == pid) {
            record_status(result, status);
            exited = true;
        }
        if (exited && polls[0].fd < 0 && polls[1].fd < 0) break;
        if (!exited && wait.Stopped()) {
            stop_group(pid, result);
            result.stopped_by = StoppedBySignal();
            break;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            if (!exited) {
                stop_group(pid, result);
                result.timed_out = true;
            }
            break;
        }
        // Once the program has ended, take only what is already in the pipes: a child it left
        // behind may hold them open for much longer.
        int wait_ms = exited ? 0 : static_cast<int>(std::min<long long>(left.count(), 50));
        int ready = ::poll(polls, 2, wait_ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            if (!exited) stop_group(pid, result);
            break;
        }
        if (ready == 0) {
            if (exited) break;
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (polls[i].fd < 0 || !(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            if (!drain(polls[i].fd, *sinks[i], options.max_output)) polls[i].fd = -1;
        }
    }
    return result;
}

std::string find_program(const std::string& program) {
    auto runnable = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
    };
    if (program.empty()) return "";
    if (program.find('/') != std::string::npos) return runnable(program) ? program : "";
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        if (runnable(candidate)) return candidate;
        start = end + 1;
    }
    return "";
}

}  // namespace scribpak::word
