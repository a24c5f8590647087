#include "report/Scribix.h"

namespace scribpak {

// The beginning shared by the four writers: a document is made when none is open; false when
// none can be made (the template is missing and adddoc has said so).
bool TScribix::beginwrite() {
    if (!FDocOpen) adddoc();
    return FDocOpen;
}

void TScribix::settablevalue(int t, int row, int col, const AnsiString& value) {
    if (!beginwrite()) return;
    OleVariant r(row), c(col), text(value);
    table(t)
        .OleFunction("Cell", OleVariant::ByRef(r), OleVariant::ByRef(c))
        .OleFunction("Range")
        .OlePropertySet("Text", OleVariant::ByRef(text));
}

void TScribix::setformfiledvalue(const OleVariant& name, const AnsiString& value) {
    if (!beginwrite()) return;
    if (!formfieldexists(name)) return;
    OleVariant fieldName(name), text(value);
    FWordFields.OleFunction("Item", OleVariant::ByRef(fieldName))
        .OlePropertySet("Result", OleVariant::ByRef(text));
}

void TScribix::addtablerows(int t, int count) {
    if (!beginwrite()) return;
    try {
        OleVariant tbl = table(t);
        for (int i = 0; i < count; ++i) tbl.OleFunction("Rows").OleFunction("Add");
    } catch (const std::exception&) {
    }
}

void TScribix::addtablecols(int t, int count) {
    if (!beginwrite()) return;
    try {
        OleVariant tbl = table(t);
        for (int i = 0; i < count; ++i) tbl.OleFunction("columns").OleFunction("add");
    } catch (const std::exception&) {
    }
}

}  // namespace scribpak
