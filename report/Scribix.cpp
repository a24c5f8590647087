#include "report/Scribix.h"

#include "platform/rtl/sysutils.h"
#include "platform/rtl/typinfo.h"
#include "platform/vcl/dialogs.h"
#include "report/ScribixTexts.h"

namespace scribpak {

using namespace scribix_texts;

const TClassInfo& TAboutScribix::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TAboutScribix, TObject>("TAboutScribix");
    return info;
}

const TClassInfo& TScribix::ClassInfo() {
    static const TClassInfo info =
        TClassBuilder<TScribix, TComponent>("TScribix")
            .Property("titleauto", &TScribix::titleauto, &TScribix::settitleauto)
            .Property("wordtable", &TScribix::wordtable, &TScribix::setwordtable).Default(1)
            .Property("autoprint", &TScribix::autoprint, &TScribix::setautoprint)
            .Property("pageperrecord", &TScribix::pageperrecord, &TScribix::setpageperrecord)
            .Property("FILEName", &TScribix::FILEName, &TScribix::setFILEName)
            .Property("Dataset", &TScribix::Dataset, &TScribix::setDataset)
            .Property("DetailPrint", &TScribix::DetailPrint, &TScribix::setDetailPrint)
            .Property("varPrint", &TScribix::varPrint, &TScribix::setvarPrint)
            .Property("Preview", &TScribix::Preview, &TScribix::setPreview)
            .Property("About", &TScribix::About, &TScribix::setAbout);
    return info;
}

TScribix::TScribix(TComponent* owner) : TComponent(owner) {
    FDocOpen = false;
}

TScribix::~TScribix() {
    if (!ComponentState().Contains(csDesigning) && !FPreview && !FWordApp.IsNull()) closeword();
}

// ---- The run ---------------------------------------------------------------------------

void TScribix::Execute() {
    FLastFailure.clear();
    if (!FileExists(FFILEName)) {
        FLastFailure = FFILEName.IsEmpty() ? "no template file is named (FILEName is empty)"
                                           : "template not found: " + FFILEName.ToUtf8();
        ShowMessage(TemplateMissing());
        return;
    }
    try {
        runprint();
    } catch (...) {
        FLastFailure = CurrentExceptionText();
        ShowMessage(WordMissing());
    }
}

void TScribix::runprint() {
    if (!FDataset) return;
    openword();
    adddoc();
    if (FvarPrint) FvarPrint(this, FWordApp);
    if (Fautoprint)
        printauto();
    else if (FDetailPrint)
        FDetailPrint(this, FWordApp);
    if (FPreview)
        showword();
    else if (!Fpageperrecord)
        print();
}

}  // namespace scribpak
