#include "report/Scribix.h"

#include "platform/ole/automation.h"
#include "platform/rtl/sysutils.h"
#include "platform/vcl/dialogs.h"
#include "report/ScribixTexts.h"
#include "report/WordSurface.h"

namespace scribpak {

using namespace scribix_texts;

void TScribix::openword() {
    try {
        FWordApp = CreateOleObject(AnsiString::FromAnsiBytes(std::string(wordsurface::ProgId)));
    } catch (const std::exception&) {
        ShowMessage(WordMissing());
        return;
    }
    setcaption(WordCaption());
}

void TScribix::setcaption(const AnsiString& s) {
    try {
        OleVariant caption(s);
        FWordApp.OlePropertySet("Caption", OleVariant::ByRef(caption));
    } catch (const std::exception&) {
        // Dropped on purpose, as the unit does: an untitled Word window is no failure of the run.
    }
}

void TScribix::closeword() {
    try {
        FWordApp.OleProcedure("quit", false);
        FWordApp = OleVariant::Null();
    } catch (const std::exception&) {
        // Dropped on purpose, as the unit does: a Word that is already gone needs no quitting.
    }
}

void TScribix::showopen() {
    ShowMessage(FWordApp.IsNull() ? AnsiString("not") : AnsiString("ok"));
}

void TScribix::adddoc() {
    if (!FileExists(FFILEName)) {
        ShowMessage(TemplateMissing());
        FDocOpen = false;
        return;
    }
    OleVariant templ(FFILEName);
    FWordApp.OleFunction("Documents").OleFunction("Add", OleVariant::ByRef(templ));
    FWordDoc = FWordApp.OleFunction("ActiveDocument");
    FWordFields = FWordDoc.OleFunction("FormFields");
    FDocOpen = true;
}

// The guard shared by inspection and writing: a document is made when none is open; false when
// none can be made (the template is missing and adddoc has said so).
bool TScribix::ensuredoc() {
    if (!FDocOpen) adddoc();
    return FDocOpen;
}

void TScribix::deletedoc() {
    if (!FDocOpen) return;
    FWordDoc.OleFunction("close", false);
    FDocOpen = false;
}

void TScribix::showword() {
    FWordApp.OlePropertySet("Visible", true);
    FPreview = true;
}

void TScribix::print() {
    FWordApp.OleFunction("printout");
}

}  // namespace scribpak
