// Fuzz target for template loading: any bytes must give a package or an EDocumentError, never a
// crash, a hang or unbounded memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/exceptions.h"
#include "platform/word/package.h"

namespace scribpak::word {
// The document model's loader, which goes past the package level. Defined when the model's
// sources are linked into this target; the package level is fuzzed either way.
[[gnu::weak]] void load_for_fuzzing(std::string_view bytes);
}  // namespace scribpak::word

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace scribpak::word;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    PackageLimits limits;
    limits.max_part_size = 64 << 20;
    limits.max_total_size = 256 << 20;
    try {
        auto package = Package::open_bytes(bytes, limits, "fuzz.docx");
        for (const auto& name : package->part_names()) package->read(name);
    } catch (const scribpak::Exception&) {
    }
    if (load_for_fuzzing) {
        try {
            load_for_fuzzing(bytes);
        } catch (const scribpak::Exception&) {
        }
    }
    return 0;
}
