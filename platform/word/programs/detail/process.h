// Running another program directly, without a shell: its name and arguments reach it exactly as
// given, never parsed or expanded.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace scribpak::word {

struct ProcessResult {
    int exit_code = -1;    // the program's exit status; -1 when a signal ended it
    int signal = 0;        // the signal that ended it, or 0
    bool timed_out = false;  // it ran past the timeout and was killed
    int stopped_by = 0;    // the stop signal that came meanwhile, when it was killed for it
    std::string out;       // what it wrote to stdout, up to the output limit
    std::string err;       // what it wrote to stderr, up to the output limit
    bool ok() const { return exit_code == 0 && !timed_out && !stopped_by; }
};

struct ProcessOptions {
    std::chrono::milliseconds timeout{std::chrono::minutes(2)};
    std::size_t max_output = 1 << 20;  // per stream; the rest is read and dropped
    std::vector<std::string> environment{};  // NAME=value entries set for the program
};

// Runs program (looked up in PATH when it has no '/') with args, stdin empty. The program and
// its children run in their own process group, all killed when the timeout passes or a stop
// signal comes (SIGINT, SIGTERM, SIGHUP handled as stop_signals.h says). A program
// that cannot be started raises EInOutError ("cannot start lp: No such file or directory").
ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const ProcessOptions& options = {});

// The full path of program as PATH finds it, or "" when it is not there.
std::string find_program(const std::string& program);

}  // namespace scribpak::word
