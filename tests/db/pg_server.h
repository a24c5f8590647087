// A PostgreSQL server of the test's own: a new cluster in a temporary folder, listening only on
// a Unix socket in that folder, stopped and removed with this object.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/rtl/noncopyable.h"

namespace scribpak::testing {

class PgServer : NonCopyable {
public:
    // Runs initdb and starts postgres (as the postgres user when running as root). When the
    // server binaries or that user are missing, SkipReason() says so; when they are there but
    // the server does not start, Failure() says why.
    PgServer();
    ~PgServer();

    const std::string& SkipReason() const { return skip_; }
    const std::string& Failure() const { return failure_; }
    // The folder of the server's socket (its "host").
    const std::string& SocketDir() const { return dir_; }
    // A connection text for the server's postgres database.
    std::string ConnInfo() const;
    // Runs SQL as the postgres user; the error text, or "" when it worked.
    std::string Execute(const std::string& sql) const;

private:
    bool Start();

    std::string skip_;
    std::string failure_;
    std::string dir_;
    pid_t postgres_ = -1;
};

}  // namespace scribpak::testing
