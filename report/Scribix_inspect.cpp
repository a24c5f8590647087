#include "report/Scribix.h"

#include <memory>

#include "platform/vcl/dialogs.h"

namespace scribpak {

int TScribix::getformfieldscount() {
    if (!ensuredoc()) return -1;
    return static_cast<int>(FWordFields.OleFunction("count").AsInteger());
}

int TScribix::gettablescount() {
    if (!ensuredoc()) return -1;
    return static_cast<int>(FWordDoc.OleFunction("Tables").OleFunction("count").AsInteger());
}

// The table of that number in the current document, asked by reference as Word is asked.
OleVariant TScribix::table(int number) {
    OleVariant n(number);
    return FWordDoc.OleFunction("Tables").OleFunction("Item", OleVariant::ByRef(n));
}

int TScribix::gettablecols(int t) {
    if (!ensuredoc()) return -1;
    return static_cast<int>(table(t).OleFunction("Columns").OleFunction("count").AsInteger());
}

int TScribix::gettablerows(int t) {
    if (!ensuredoc()) return -1;
    return static_cast<int>(table(t).OleFunction("rows").OleFunction("count").AsInteger());
}

TStringList* TScribix::getformfields() {
    ensuredoc();
    auto list = std::make_unique<TStringList>();
    if (!FDocOpen) return list.release();
    const int n = getformfieldscount();
    for (int i = 1; i <= n; ++i)
        list->Add(FWordFields.OleFunction("Item", i).OleFunction("name").AsAnsiString());
    return list.release();
}

bool TScribix::formfieldexists(const OleVariant& name) {
    std::unique_ptr<TStringList> names(getformfields());
    return names->IndexOf(name.AsAnsiString()) >= 0;
}

void TScribix::managedoc() {
    const AnsiString cr("\r");
    AnsiString text = AnsiString(u8"文件中基本情况：\r有表") + IntToStr(gettablescount()) +
                      AnsiString(u8"个") + cr;
    text += AnsiString(u8"其中：") + cr;
    const int tables = gettablescount();
    for (int i = 1; i <= tables; ++i) {
        text += AnsiString(u8"表") + IntToStr(i) + AnsiString(u8"有:");
        text += IntToStr(gettablerows(i)) + AnsiString(u8"行");
        text += IntToStr(gettablecols(i)) + AnsiString(u8"列") + cr + cr;
    }
    text += AnsiString(u8"有变量") + IntToStr(getformfieldscount()) + AnsiString(u8"个,见下：") + cr;
    std::unique_ptr<TStringList> names(getformfields());
    for (int j = 1; j <= names->Count(); ++j)
        text += AnsiString(u8"变量") + IntToStr(j) + AnsiString(":") + (*names)[j - 1] + cr;
    ShowMessage(text);
}

}  // namespace scribpak
