#include "cli/conninfo_property.h"

#include "platform/db/pgconninfo.h"
#include "platform/db/pgquery.h"

namespace scribpak {

AnsiString TConnInfoProperty::GetValue() {
    return AnsiString::FromUtf8(MaskedConnInfo(GetStrValue().ToUtf8()));
}

void TConnInfoProperty::SetValue(const AnsiString& value) {
    if (value == GetValue()) return;
    SetStrValue(value);
}

void register_conninfo_property(TDesignRegistry& registry) {
    registry.RegisterPropertyEditor(TypeInfo<AnsiString>(), &TPgQuery::ClassInfo(), "ConnInfo",
                                    TPropertyEditorClass::Of<TConnInfoProperty>("TConnInfoProperty"));
}

}  // namespace scribpak
