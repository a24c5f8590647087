#include "platform/vcl/formroot.h"

#include "platform/rtl/formfile.h"

namespace scribpak {

TOwnClassForm::TOwnClassForm(TComponent* owner, const AnsiString& className)
    : TForm(owner), class_(className, TForm::ClassInfo()) {}

std::unique_ptr<TComponent> ReadFormText(std::string_view text, bool designing) {
    const std::string className = ReadRootClassName(text);
    const TClassInfo* cls = GetClass(className);
    std::unique_ptr<TComponent> root;
    if (!cls)
        root = std::make_unique<TOwnClassForm>(nullptr, AnsiString::FromAnsiBytes(className));
    else if (cls->CanCreate())
        root.reset(cls->Create(nullptr));
    else
        return std::unique_ptr<TComponent>(ReadComponentText(text, nullptr));  // which says what is wrong
    root->SetDesigning(designing);
    ReadComponentTextInto(text, *root);
    return root;
}

}  // namespace scribpak
