#include "platform/db/detail/fieldname.h"

namespace scribpak {

AnsiString FreeFieldName(const TDataSet& dataSet, const AnsiString& name, int column) {
    const AnsiString base = name.IsEmpty() ? AnsiString("Field") + IntToStr(column) : name;
    if (!dataSet.FindField(base)) return base;
    for (int n = 1;; ++n) {
        AnsiString candidate = base + "_" + IntToStr(n);
        if (!dataSet.FindField(candidate)) return candidate;
    }
}

}  // namespace scribpak
