#include "platform/word/programs/detail/start_detached.h"

#include <sys/wait.h>
#include <unistd.h>

#include "platform/rtl/exceptions.h"
#include "platform/word/programs/detail/process.h"

namespace scribpak::word {

void start_detached(const std::string& program, const std::vector<std::string>& args) {
    std::string found = find_program(program);
    if (found.empty())
        throw EInOutError::Utf8("cannot start the viewer " + program + ": it was not found");
    std::vector<char*> argv;
    argv.push_back(found.data());
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = ::fork();
    if (child < 0) throw EInOutError::Utf8("cannot start the viewer " + program + ": fork failed");
    if (child == 0) {
        // The grandchild is adopted by init, so nobody has to wait for it.
        ::setsid();
        if (::fork() == 0) {
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

}  // namespace scribpak::word
