/*
 * Runs a throwaway PostgreSQL server for tests. The constructor calls Start, which finds the
 * binaries, makes a folder, runs initdb, launches postgres and polls until it answers; a failed
 * step leaves its reason in skip_ or failure_. Spawn starts both programs, and their output shares
 * one log that is quoted on failure. The destructor stops the server before it deletes the folder.
 */
#include "tests/db/pg_server.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace scribpak::testing {

namespace {

namespace fs = std::filesystem;

// The bin folder of the newest server under Debian's /usr/lib/postgresql/<version>, or "".
std::string ServerBinaries() {
    std::string best;
    int bestVersion = -1;
    std::error_code ignored;
    // Versions compare as numbers, so 15 beats 9. When the folder is missing, the error_code form
    // gives an empty range and does not throw.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ignored)) {
        const int version = std::atoi(entry.path().filename().c_str());
        if (version > bestVersion && fs::exists(entry.path() / "bin" / "initdb") &&
            fs::exists(entry.path() / "bin" / "postgres")) {
            bestVersion = version;
            best = (entry.path() / "bin").string();
        }
    }
    return best;
}

// Starts argv[0] without a shell, as user (when given), its output going to log.
pid_t Spawn(const std::vector<std::string>& args, const passwd* user, const std::string& log) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    // The parent returns here, also with -1 when fork failed. The child leaves only through execv
    // or _exit, so it never runs the parent's exit handlers.
    if (pid != 0) return pid;
    // Opened before the user changes; the descriptor stays usable afterwards.
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(126);
    // Groups go first and the user last, because after setuid the process may no longer change its
    // groups.
    if (user && (setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0))
        _exit(126);
    if (chdir("/") != 0) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
}

std::string Contents(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

PgServer::PgServer() {
    // A live child remains here only when the polling ran out. It is killed and reaped, and -1
    // keeps the destructor from signalling that pid again.
    if (!Start() && postgres_ > 0) {
        kill(postgres_, SIGKILL);
        waitpid(postgres_, nullptr, 0);
        postgres_ = -1;
    }
}

bool PgServer::Start() {
    const std::string bin = ServerBinaries();
    if (bin.empty()) {
        skip_ = "no PostgreSQL server under /usr/lib/postgresql/<version>/bin";
        return false;
    }
    const passwd* user = nullptr;
    // PostgreSQL refuses to run as root.
    if (geteuid() == 0) {
        user = getpwnam("postgres");
        if (!user) {
            skip_ = "running as root, and there is no postgres user to run the server as";
            return false;
        }
    }
    std::string pattern = "/tmp/scribpak-pg-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        failure_ = "cannot make a temporary folder";
        return false;
    }
    dir_ = pattern;
    if (user && chown(dir_.c_str(), user->pw_uid, user->pw_gid) != 0) {
        failure_ = "cannot give " + dir_ + " to the postgres user";
        return false;
    }
    const std::string log = dir_ + "/server.log";
    const pid_t initdb = Spawn({bin + "/initdb", "-D", dir_ + "/data", "-U", "postgres", "-A", "trust",
                                "-E", "UTF8", "--locale=C", "--no-sync"},
                               user, log);
    int status = 0;
    // A failed fork is tested first, since waitpid(-1) would wait for any child.
    if (initdb < 0 || waitpid(initdb, &status, 0) != initdb || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        failure_ = "initdb failed:\n" + Contents(log);
        return false;
    }
    postgres_ = Spawn({bin + "/postgres", "-D", dir_ + "/data", "-k", dir_, "-c", "listen_addresses=",
                       "-c", "fsync=off"},
                      user, log);
    const std::string conninfo = ConnInfo();
    // At most 1000 pauses of 10 ms, about 10 seconds plus the pings; a server that exits early
    // ends the wait at once.
    for (int tries = 0; tries < 1000; ++tries) {
        if (PQping(conninfo.c_str()) == PQPING_OK) return true;
        if (waitpid(postgres_, &status, WNOHANG) == postgres_) {
            postgres_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    failure_ = "postgres did not start:\n" + Contents(log);
    return false;
}

PgServer::~PgServer() {
    if (postgres_ > 0) {
        kill(postgres_, SIGINT);  // a fast shutdown, as pg_ctl stop -m fast asks for
        waitpid(postgres_, nullptr, 0);
    }
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
}

// libpq takes a host that begins with a slash as a socket folder.
std::string PgServer::ConnInfo() const { return "host=" + dir_ + " dbname=postgres user=postgres"; }

// Opens a connection per call, so session settings and temporary tables do not last. The error
// text is copied before libpq frees it.
std::string PgServer::Execute(const std::string& sql) const {
    PGconn* conn = PQconnectdb(ConnInfo().c_str());
    std::string error;
    if (PQstatus(conn) != CONNECTION_OK) {
        error = PQerrorMessage(conn);
    } else {
        PGresult* result = PQexec(conn, sql.c_str());
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) error = PQresultErrorMessage(result);
        PQclear(result);
    }
    PQfinish(conn);
    return error;
}

}  // namespace scribpak::testing
