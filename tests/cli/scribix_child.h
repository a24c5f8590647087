// The scribix program running as a child of the test, with its standard input, output and
// error on pipes, for tests that talk to it while it runs (a prompt, a signal).
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace scribpak::testing {

class ScribixChild {
public:
    explicit ScribixChild(std::vector<std::string> args) {
        int in[2], out[2], err[2];
        if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) ADD_FAILURE() << "pipe failed";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        for (int fd : {in[1], out[0], err[0]}) posix_spawn_file_actions_addclose(&actions, fd);
        args.insert(args.begin(), SCRIBIX_PATH);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, SCRIBIX_PATH, &actions, nullptr, argv.data(), environ) != 0) {
            ADD_FAILURE() << "cannot start " << SCRIBIX_PATH;
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        for (int fd : {in[0], out[1], err[1]}) close(fd);
        in_ = in[1];
        out_ = out[0];
        err_ = err[0];
    }
    ~ScribixChild() {
        if (pid_ > 0) Wait();
    }

    // Writes text to the child's standard input and closes it.
    void Answer(std::string_view text) {
        Write(text);
        CloseInput();
    }
    // Writes text to the child's standard input, which stays open.
    void Write(std::string_view text) {
        if (write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            ADD_FAILURE() << "write failed";
    }
    // Reads standard error until it holds marker (or ends); returns what was read so far.
    const std::string& ReadErrorUntil(std::string_view marker) {
        while (err_text_.find(marker) == std::string::npos && ReadSome(err_, err_text_)) {
        }
        return err_text_;
    }
    void Signal(int signal) { kill(pid_, signal); }
    pid_t Pid() const { return pid_; }

    // Reads the rest of both outputs and waits: the exit status, or -1 when a signal ended it.
    int Wait() {
        CloseInput();
        // Both at once: a child that fills one pipe while the other is read would never end.
        while (err_ >= 0 || out_ >= 0) {
            pollfd fds[] = {{err_, POLLIN, 0}, {out_, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) continue;
            if (fds[0].revents) ReadSome(err_, err_text_);
            if (fds[1].revents) ReadSome(out_, out_text_);
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& Output() const { return out_text_; }
    const std::string& Error() const { return err_text_; }

private:
    void CloseInput() {
        if (in_ >= 0) close(in_);
        in_ = -1;
    }
    static bool ReadSome(int& fd, std::string& into) {
        if (fd < 0) return false;
        char buf[4096];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            into.append(buf, static_cast<std::size_t>(n));
            return true;
        }
        close(fd);
        fd = -1;
        return false;
    }

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::string out_text_, err_text_;
};

}  // namespace scribpak::testing
