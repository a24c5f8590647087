#include "cli/data_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/db/csvdataset.h"
#include "platform/db/pgquery.h"
#include "platform/db/sqlitequery.h"
#include "platform/rtl/exceptions.h"

namespace scribpak::cli {

namespace {

AnsiString Ansi(const std::string& utf8) { return AnsiString::FromUtf8(utf8); }

[[noreturn]] void cannot_copy(const std::string& path, int error) {
    throw EInOutError::Utf8("cannot copy standard input to " + path + ": " + std::strerror(error));
}

}  // namespace

StdinCopy::StdinCopy() {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/scribix-stdin-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) cannot_copy(name, errno);
    path_ = name;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || write(fd, buffer, static_cast<std::size_t>(n)) != n) {
            const int error = n < 0 ? errno : (errno ? errno : EIO);
            close(fd);
            unlink(path_.c_str());
            cannot_copy(path_, error);
        }
    }
    if (close(fd) != 0) {
        const int error = errno;
        unlink(path_.c_str());
        cannot_copy(path_, error);
    }
}

StdinCopy::~StdinCopy() { unlink(path_.c_str()); }

std::string StdinCopy::said(std::string message) const {
    for (std::size_t at; (at = message.find(path_)) != std::string::npos;) message.replace(at, path_.size(), "standard input");
    return message;
}

DataSource make_data_source(const SourceOptions& o, TComponent* owner) {
    DataSource source;
    if (!o.db.empty() || o.pg) {
        TCustomQuery* query;
        if (!o.db.empty()) {
            auto* q = new TSQLiteQuery(owner);
            q->setDatabaseName(Ansi(o.db));
            query = q;
        } else {
            auto* q = new TPgQuery(owner);
            q->setConnInfo(Ansi(*o.pg));
            query = q;
        }
        query->setSQL(Ansi(o.sql));
        for (const auto& [name, value] : o.params) query->Params().Add(Ansi(name + "=" + value));
        source.data = query;
        return source;
    }
    auto* csv = new TCsvDataSet(owner);
    if (o.csv == "-") {
        source.input = std::make_unique<StdinCopy>();
        csv->setFileName(Ansi(source.input->path()));
    } else {
        csv->setFileName(Ansi(o.csv));
    }
    if (!o.encoding.empty()) csv->setEncoding(Ansi(o.encoding));
    source.data = csv;
    return source;
}

}  // namespace scribpak::cli
