// Fuzz target for the form-file reader and writer. The input is form-file text; it is read as
// the command reads a report (run time) and as the design host reads one (design mode). A text
// that reads is written and read again, twice: every written text must read, and the last two
// must be equal. (The first two may differ by design: a value equal to its declared default is
// not written, and TScribix's wordtable of 1 then reads back as the 0 a new component holds.)
// Expected failures are scribpak::Exception; any other exception, a crash, a hang or a
// sanitizer report is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/db/memdataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formfile.h"
#include "platform/vcl/datamodule.h"
#include "platform/vcl/formroot.h"
#include "report/Scribix.h"

namespace {

using namespace scribpak;

[[noreturn]] void finding(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz_formfile: %s: %s\n", what, detail.c_str());
    std::abort();
}

void read_and_write_again(std::string_view text, bool designing) {
    std::unique_ptr<TComponent> root;
    try {
        root = ReadFormText(text, designing);
    } catch (const Exception&) {
        return;
    }
    std::string texts[3];
    try {
        for (std::string& text : texts) {
            text = WriteComponentText(*root);
            root = ReadFormText(text, designing);
        }
    } catch (const std::exception& e) {
        finding(
            texts[0].empty() ? "writing a form that read failed" : "the written form does not read",
            e.what());
    }
    if (texts[1] != texts[2])
        finding("writing the form again gave another text", texts[1] + "\n----\n" + texts[2]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (const TClassInfo* cls :
         {&TDataModule::ClassInfo(), &TScribix::ClassInfo(), &TMemDataSet::ClassInfo()})
        RegisterClass(*cls);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    read_and_write_again(text, false);
    read_and_write_again(text, true);
    return 0;
}
