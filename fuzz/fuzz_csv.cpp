// Fuzz target for the CSV reader: the input is a CSV file, read to its end in UTF-8 and in GBK
// (a multi-byte code page). Expected failures are scribpak::Exception (a malformed record, bytes
// not valid in the encoding); any other exception, a crash, a hang or a sanitizer report is a
// finding, and so is a record that starts before the one read before it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/memory_file.h"
#include "platform/db/csvreader.h"
#include "platform/rtl/exceptions.h"

namespace {

using namespace scribpak;

void read_all(const std::string& path, const AnsiString& encoding) {
    try {
        CsvReader reader(AnsiString::FromUtf8(path), encoding, u',', "fuzz");
        std::vector<std::u16string> fields;
        int line = 0;
        while (reader.Next(fields)) {
            if (reader.Line() <= line) {
                std::fprintf(stderr, "fuzz_csv: a record at line %d after one at line %d\n",
                             reader.Line(), line);
                std::abort();
            }
            line = reader.Line();
        }
    } catch (const Exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzing::memory_file(data, size);
    read_all(path, "UTF-8");
    read_all(path, "GBK");
    return 0;
}
