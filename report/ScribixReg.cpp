#include "report/ScribixReg.h"

#include <memory>

#include "forms/uAbout.h"
#include "platform/designintf/designintf.h"
#include "platform/vcl/dialogs.h"
#include "report/Scribix.h"

namespace scribpak {

void TDOCFileProperty::Edit() {
    std::unique_ptr<TOpenDialog> dialog(new TOpenDialog(Application));
    dialog->setFileName(GetValue());
    dialog->setFilter(AnsiString(u8"Word文档(*.doc)|*.doc"));
    dialog->setHelpContext(0);
    dialog->setOptions(dialog->Options() + TOpenOptions{ofPathMustExist, ofFileMustExist});
    if (dialog->Execute()) SetValue(dialog->FileName());
}

TPropertyAttributes TDOCFileProperty::GetAttributes() {
    return {paDialog, paRevertable};
}

void TAboutScribixProp::Edit() {
    std::unique_ptr<TAboutBox> box(new TAboutBox(Application));
    box->ShowModal();
}

TPropertyAttributes TAboutScribixProp::GetAttributes() {
    return {paDialog, paReadOnly};
}

void Scribix::Register() {
    RegisterComponents("Tamrek", {&TScribix::ClassInfo()});
    RegisterPropertyEditor(TypeInfo<TAboutScribix>(), nullptr, "",
                           TPropertyEditorClass::Of<TAboutScribixProp>("TAboutScribixProp"));
    RegisterPropertyEditor(TypeInfo<AnsiString>(), &TScribix::ClassInfo(), "FILEName",
                           TPropertyEditorClass::Of<TDOCFileProperty>("TDOCFileProperty"));
}

}  // namespace scribpak
