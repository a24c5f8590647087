// Fuzz target for the manifest reader of sharded runs: the input is a manifest file. Expected
// failures are scribpak::Exception; any other exception, a crash, a hang or a sanitizer report
// is a finding, and so is a line read into the manifest that breaks what the reader promises
// (a position from 1, a file that is a plain name in the output folder, a shard K/N with
// 0 <= K < N), and an entry that does not read back the same once written as a line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/manifest.h"
#include "fuzz/memory_file.h"
#include "platform/rtl/exceptions.h"

namespace {

using namespace scribpak;

[[noreturn]] void finding(const std::string& what) {
    std::fprintf(stderr, "fuzz_manifest: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cli::Manifest m;
    try {
        m = cli::read_manifest(fuzzing::memory_file(data, size));
    } catch (const Exception&) {
        return 0;
    }
    if (m.shard.count < 1 || m.shard.index < 0 || m.shard.index >= m.shard.count)
        finding("shard " + std::to_string(m.shard.index) + "/" + std::to_string(m.shard.count));
    for (const cli::ManifestEntry& e : m.entries)
        if (e.position < 1 || e.file.empty() || e.file[0] == '.' ||
            e.file.find('/') != std::string::npos)
            finding("an entry at position " + std::to_string(e.position) + " for \"" + e.file +
                    "\"");
    // What the writer makes of the entries reads back as the same entries (a size and a SHA-256
    // are written together or not at all).
    std::string written = "{\"shard\":0,\"shards\":1,\"records\":1}\n";
    for (const cli::ManifestEntry& e : m.entries) written += cli::ManifestWriter::line(e) + "\n";
    const cli::Manifest again = cli::read_manifest(fuzzing::memory_file(
        reinterpret_cast<const std::uint8_t*>(written.data()), written.size()));
    if (again.entries.size() != m.entries.size())
        finding(std::to_string(m.entries.size()) + " entries read back as " +
                std::to_string(again.entries.size()));
    for (std::size_t i = 0; i < m.entries.size(); ++i) {
        const cli::ManifestEntry &a = m.entries[i], &b = again.entries[i];
        const bool sized = a.size >= 0 && !a.sha256.empty();
        if (a.position != b.position || a.file != b.file || a.status != b.status ||
            b.size != (sized ? a.size : -1) || b.sha256 != (sized ? a.sha256 : "") ||
            a.error != b.error)
            finding("the entry at position " + std::to_string(a.position) +
                    " reads back otherwise");
    }
    return 0;
}
