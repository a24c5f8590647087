// Misuses of the text types that must not compile, one per CASE; CASE 0 is the correct use of
// each, which must.
#include <cstdio>
#include <string>

#include "platform/db/fieldvalue.h"
#include "platform/ole/olevariant.h"
#include "platform/rtl/ansistring.h"

using namespace scribpak;

void use(int argc, char** argv, const OleVariant& word) {
    const char* bytes = argc > 1 ? argv[1] : "";
#if CASE == 0
    AnsiString a = "total";
    AnsiString b = AnsiString::FromAnsiBytes(bytes) + AnsiString(u8"合计");
    OleVariant v = "total";
    FieldValue f = "total";
    word.OleFunction("Add", a, OleVariant("x"), u8"合计", 1, true);
    std::printf("%s %d %d\n", b.c_str(), v.IsEmpty(), f.IsNull());
#elif CASE == 1
    AnsiString a = "合计";
#elif CASE == 2
    OleVariant v = "合计";
#elif CASE == 3
    FieldValue f = "合计";
#elif CASE == 4
    AnsiString a = bytes;
#elif CASE == 5
    OleVariant v = bytes;
#elif CASE == 6
    FieldValue f = bytes;
#elif CASE == 7
    word.OleFunction("Add", bytes);
#elif CASE == 8
    word.OleFunction("Add", "total");
#elif CASE == 9
    std::string text = bytes;
    AnsiString a = text;
#endif
}

int main(int argc, char** argv) { use(argc, argv, OleVariant()); }
