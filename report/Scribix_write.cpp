#include "report/Scribix.h"

namespace scribpak {

void TScribix::settablevalue(int t, int row, int col, const AnsiString& value) {
    if (!ensuredoc()) return;
    OleVariant r(row), c(col), text(value);
    table(t)
        .OleFunction("Cell", OleVariant::ByRef(r), OleVariant::ByRef(c))
        .OleFunction("Range")
        .OlePropertySet("Text", OleVariant::ByRef(text));
}

void TScribix::setformfiledvalue(const OleVariant& name, const AnsiString& value) {
    if (!ensuredoc()) return;
    if (!formfieldexists(name)) return;
    OleVariant fieldName(name), text(value);
    FWordFields.OleFunction("Item", OleVariant::ByRef(fieldName))
        .OlePropertySet("Result", OleVariant::ByRef(text));
}

void TScribix::addtablerows(int t, int count) {
    if (!ensuredoc()) return;
    try {
        OleVariant tbl = table(t);
        for (int i = 0; i < count; ++i) tbl.OleFunction("Rows").OleFunction("Add");
    } catch (const std::exception&) {
        // Dropped on purpose, as the unit does: the rows added so far stay, the fill goes on.
    }
}

void TScribix::addtablecols(int t, int count) {
    if (!ensuredoc()) return;
    try {
        OleVariant tbl = table(t);
        for (int i = 0; i < count; ++i) tbl.OleFunction("columns").OleFunction("add");
    } catch (const std::exception&) {
        // Dropped on purpose, as the unit does: the columns added so far stay.
    }
}

}  // namespace scribpak
