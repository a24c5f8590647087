#include "platform/word/programs/detail/cups.h"

#include "platform/rtl/exceptions.h"
#include "platform/word/programs/detail/process.h"

namespace scribpak::word {

namespace {

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

std::string print_with_lp(const std::string& file, const std::string& printer,
                          const std::string& title) {
    const std::string what =
        "cannot print " + file + (printer.empty() ? "" : " on " + printer) + ": ";
    std::string lp = find_program("lp");
    if (lp.empty()) throw EInOutError::Utf8(what + "lp (CUPS) is not installed");

    std::vector<std::string> args;
    if (!printer.empty()) args.insert(args.end(), {"-d", printer});
    if (!title.empty()) args.insert(args.end(), {"-t", title});
    args.insert(args.end(), {"--", file});
    ProcessOptions options;
    options.timeout = std::chrono::seconds(60);
    ProcessResult result = run_process(lp, args, options);
    if (result.timed_out) throw EInOutError::Utf8(what + "lp did not finish within a minute");
    if (!result.ok()) {
        std::string reason = trimmed(result.err.empty() ? result.out : result.err);
        if (reason.empty()) reason = "lp failed with exit code " + std::to_string(result.exit_code);
        throw EInOutError::Utf8(what + reason);
    }
    // "request id is office-12 (1 file(s))"
    const std::string marker = "request id is ";
    auto at = result.out.find(marker);
    if (at == std::string::npos) return trimmed(result.out);
    at += marker.size();
    return result.out.substr(at, result.out.find_first_of(" \n", at) - at);
}

}  // namespace scribpak::word
