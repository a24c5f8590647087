/*
 * Registers a component class with the runtime at static initialization, and on a palette page
 * when Register is called.
 */
#include "util/funcself.h"

#include "platform/designintf/designintf.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/typinfo.h"

namespace scribpak {

namespace {
[[maybe_unused]] const bool registered = (RegisterClass(Tfuncself::ClassInfo()), true);
}  // namespace

const TClassInfo& Tfuncself::ClassInfo() {
    // Built on the first call, so static initializers can use it in any order.
    static const TClassInfo info = TClassBuilder<Tfuncself, TComponent>("Tfuncself");
    return info;
}

AnsiString Tfuncself::curdir() { return ExtractFilePath(ParamStr(0)); }

AnsiString Tfuncself::fileexe(const AnsiString& s) { return ExtractFileExt(s); }

// One Now() reading keeps all three parts on the same day.
void Tfuncself::date() { DecodeDate(Now(), year, month, day); }

void funcself::Register() { RegisterComponents("Tamrek", {&Tfuncself::ClassInfo()}); }

}  // namespace scribpak
