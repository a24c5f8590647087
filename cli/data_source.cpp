#include "cli/data_source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/db/csvdataset.h"
#include "platform/db/customquery.h"
#include "platform/db/drivers.h"
#include "platform/rtl/environment.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/handles.h"

namespace scribpak::cli {

namespace {

AnsiString ansi(const std::string& utf8) { return AnsiString::FromUtf8(utf8); }

[[noreturn]] void cannot_copy(const std::string& path, int error) {
    throw EInOutError::Utf8("cannot copy standard input to " + path + ": " + std::strerror(error));
}

constexpr std::uint64_t kDefaultLimit = 4ull << 30;

// The most bytes standard input may hold: SCRIBPAK_STDIN_LIMIT, in bytes, or 4 GiB.
std::uint64_t stdin_limit() {
    const std::string text = EnvironmentSetting("SCRIBPAK_STDIN_LIMIT");
    if (text.empty()) return kDefaultLimit;
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n == 0)
        BadEnvironmentSetting("SCRIBPAK_STDIN_LIMIT", text, "a number of bytes above 0");
    return n;
}

std::string size_text(std::uint64_t bytes) {
    if (bytes % (1ull << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
    if (bytes % (1ull << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

StdinCopy::StdinCopy() {
    const std::uint64_t limit = stdin_limit();
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/scribix-stdin-XXXXXX";
    FileDescriptor file;
    {
        // Registered and made with no signal in between: Ctrl-C during the copy removes it.
        const TSignalHold hold;
        file = FileDescriptor(mkstemp(name.data()));
        if (!file.Valid()) cannot_copy(name, errno);
        remove_on_signal_.emplace(name);
    }
    path_ = name;
    ScopeGuard remove([this] { unlink(path_.c_str()); });
    char buffer[1 << 16];
    std::uint64_t copied = 0;
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n > 0 && (copied += static_cast<std::uint64_t>(n)) > limit)
            throw EInOutError::Utf8(
                "standard input holds more than " + size_text(limit) +
                " (SCRIBPAK_STDIN_LIMIT): give so large a CSV file as --csv FILE");
        if (n < 0 || write(file.Get(), buffer, static_cast<std::size_t>(n)) != n)
            cannot_copy(path_, n < 0 ? errno : (errno ? errno : EIO));
    }
    if (!file.Close()) cannot_copy(path_, errno);
    remove.Dismiss();  // the destructor removes it from now on
}

StdinCopy::~StdinCopy() { unlink(path_.c_str()); }

std::string StdinCopy::said(std::string message) const {
    for (std::size_t at; (at = message.find(path_)) != std::string::npos;) message.replace(at, path_.size(), "standard input");
    return message;
}

DataSource make_data_source(const SourceOptions& o, TComponent* owner) {
    DataSource source;
    const char* flag = !o.db.empty() ? "--db" : o.pg ? "--pg" : "--csv";
    std::string location = !o.db.empty() ? o.db : o.pg ? *o.pg : o.csv;
    if (location == "-" && std::string_view(flag) == "--csv") {
        source.input = std::make_unique<StdinCopy>();
        location = source.input->path();
    }
    source.data = FindDatasetDriver(flag)->Make(owner, ansi(location));
    // Named as the user gave it; a connection text is not repeated, as it may hold a password.
    source.data->setDescription(
        ansi(o.pg ? std::string("the --pg query")
                  : std::string(flag) + " " + (o.db.empty() ? o.csv : o.db)));
    if (auto* query = dynamic_cast<TCustomQuery*>(source.data)) {
        query->setSQL(ansi(o.sql));
        for (const auto& [name, value] : o.params) query->Params().Add(ansi(name + "=" + value));
        query->setOnUnusedParam([unused = source.unused_params](const AnsiString& name) {
            if (std::find(unused->begin(), unused->end(), name.ToUtf8()) == unused->end())
                unused->push_back(name.ToUtf8());
        });
    }
    if (auto* csv = dynamic_cast<TCsvDataSet*>(source.data); csv && !o.encoding.empty())
        csv->setEncoding(ansi(o.encoding));
    return source;
}

std::string with_advice(const std::string& message, const SourceOptions& o) {
    std::string advised = message;
    if (!o.csv.empty() && o.encoding.empty() &&
        message.find("not valid UTF-8") != std::string::npos)
        advised +=
            "; for a file in another encoding, name it with --encoding (GBK, GB18030, BIG5...)";
    const std::string missing = "' has no value in Params";
    const std::string detail = missing + " nor a field of the master dataset";
    if (const auto end = advised.find(detail); end != std::string::npos) {
        advised.replace(end, detail.size(),
                        "' is no field of the record: the parameters of --detail-sql take the "
                        "record's fields of their names");
    } else if (const auto end = advised.find(missing); end != std::string::npos) {
        const auto start = advised.rfind("parameter '", end);
        if (start != std::string::npos) {
            const std::string name = advised.substr(start + 11, end - start - 11);
            advised.replace(end, missing.size(),
                            "' has no value: give it with --param " + name + "=VALUE");
        }
    }
    return advised;
}

}  // namespace scribpak::cli
